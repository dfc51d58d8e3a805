/*
 * Parses an ad reply, through an inflating stream when an uncompressed size is given, and posts
 * the values under the request's kind and place. The result is 1 whatever the reply held.
 */
#include "data/protocol/AdsRequest.h"

#include "data/protocol/AdsReplyParser.h"
#include "platform/core/GZIPInputStream.h"

int AdsRequest::handleResponse(InputStream& body, int, int uncompressed) {
    if (uncompressed != 0) {
        GZIPInputStream inflated(&body, uncompressed);
        parseAndPost(inflated);
    } else {
        parseAndPost(body);
    }
    return 1;
}

void AdsRequest::parseAndPost(InputStream& stream) {
    AdsReplyParser parser(&stream);
    parser.readReply();
    if (protocolEngine() != nullptr) {
        protocolEngine()->postResult(kind(), m_placeId, parser.values());
    }
}
