/*
 * Asks for a square picture and files the returned bytes in the cache that the request kind
 * selects. A "(404)" refusal takes the same route through onImage with no bytes, so both outcomes
 * end in one store call.
 */
#include "data/protocol/ImageRequest.h"

#include "data/store/FileCache.h"
#include "platform/services/DeviceServices.h"

ImageRequest::ImageRequest(ProtocolEngine* engine, int kind, int size, double id)
    : ServerRequest(engine, kind), m_size(size), m_id(id) {}

int ImageRequest::send() {
    form().add(u"url", m_url, true);
    form().addNumber(u"w", m_size);
    form().addNumber(u"h", m_size);
    form().add(u"if", jpegTypeName(), true);
    return ServerRequest::send();
}

void ImageRequest::onError(const String& text) {
    if (text.indexOf(u"(404)", 0, false) >= 0) {
        onImage(nullptr, 0);
    }
}

void ImageRequest::onImage(const uint8_t* bytes, int length) {
    const char16_t* cacheKind = nullptr;
    int part = 0;
    switch (kind()) {
    case 48:
        cacheKind = u"thumb";
        // Thumbnails are stored by id and size, so a size of 60 goes under part 60; the other
        // kinds use part 0.
        part = m_size;
        break;
    case 49:
        cacheKind = u"ads";
        break;
    case 52:
        cacheKind = u"favicon";
        break;
    default:
        return;
    }
    FileCache* cache = protocolEngine() != nullptr ? protocolEngine()->fileCache(cacheKind) : nullptr;
    if (cache == nullptr) {
        return;
    }
    // Gives store a non-null pointer even when the length is 0.
    static const uint8_t none = 0;
    int32_t size = length;
    cache->store(true, m_id, part, bytes != nullptr ? bytes : &none, size);
}
