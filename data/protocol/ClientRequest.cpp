/*
 * Announces the defaults text through the engine, for kind 59 only.
 */
#include "data/protocol/ClientRequest.h"

void ClientRequest::onDefaults(const String& text) {
    if (kind() == 59 && protocolEngine() != nullptr) {
        protocolEngine()->notify(3, 59, 0, text, String());
    }
}
