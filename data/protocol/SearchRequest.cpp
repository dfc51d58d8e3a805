/*
 * Builds a search form capped at 100 results, marking the key as an address on request.
 */
#include "data/protocol/SearchRequest.h"

SearchRequest::SearchRequest(ProtocolEngine* engine, const String& text, bool byAddress)
    : ServerRequest(engine, 41) {
    form().add(u"key", text, true);
    if (byAddress) {
        form().add(u"type", String(u"url"), true);
    }
    form().addNumber(u"max", 100);
}
