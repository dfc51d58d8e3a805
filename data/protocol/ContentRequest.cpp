/*
 * Streams the reply body to the cache, through a GZIP inflater when the uncompressed size is
 * nonzero, and returns 1 or 0.
 */
#include "data/protocol/ContentRequest.h"

#include "data/protocol/StreamToCache.h"
#include "platform/core/GZIPInputStream.h"

int ContentRequest::handleResponse(InputStream& body, int contentLength, int uncompressed) {
    if (uncompressed != 0) {
        GZIPInputStream inflated(&body, uncompressed);
        return StreamToCache(this, &inflated, uncompressed).run() ? 1 : 0;
    }
    return StreamToCache(this, &body, contentLength).run() ? 1 : 0;
}
