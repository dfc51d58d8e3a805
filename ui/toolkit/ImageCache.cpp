#include "ui/toolkit/ImageCache.h"

#include "platform/core/StringBuffer.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/ImageRecord.h"
#include "ui/toolkit/ImageTile.h"

namespace {

String keyOf(const char16_t* prefix, int32_t size, const String& name) {
    StringBuffer key(prefix);
    key.append(size);
    key.append(u'/');
    key.append(name);
    return key.toString();
}

}  // namespace

ImageCache& ImageCache::instance() {
    static ImageCache* cache = new ImageCache();
    return *cache;
}

ImageHolder ImageCache::imageFor(const String& name, int32_t size) {
    return lookup(keyOf(u"image/", size, name), name, size, false);
}

ImageHolder ImageCache::croppedImageFor(const String& name, int32_t size) {
    return lookup(keyOf(u"cropped/", size, name), name, size, true);
}

void ImageCache::dropStaleEntries() {
    const uint32_t generation = ImageEnvironment::displayGeneration();
    if (generation == m_displayGeneration) {
        return;
    }
    m_displayGeneration = generation;
    m_keys.clear();
    m_holders.clear();
}

ImageHolder ImageCache::lookup(const String& key, const String& name, int32_t size, bool cropped) {
    dropStaleEntries();
    int index = m_keys.indexOf(key);
    if (index >= 0) {
        ImageHolder holder = m_holders.removeAt(index);
        m_keys.removeAt(index);
        add(key, holder);
        return holder;
    }
    ImageRecord* record = createImage(name, size, String(u"thumb"));
    record->setCropped(cropped);
    ImageHolder holder;
    holder.assign(record);
    add(key, holder);
    return holder;
}

void ImageCache::add(const String& key, const ImageHolder& holder) {
    m_holders.add(holder);
    m_keys.add(key);
    if (m_keys.count() > Capacity) {
        m_holders.removeAt(0);
        m_keys.removeAt(0);
    }
}

void splitImageStrip(ImageHolderArray& out, const String& name, int32_t count) {
    out = ImageHolderArray(4);
    ImageRecord* record = createImage(name, -1, String());
    int32_t width = record->width();
    int32_t tileWidth = count > 0 ? width / count : record->height();
    // A strip narrower than its tile count, or one that did not load, has no tiles; the record
    // is then held by nobody and goes at once.
    if (tileWidth <= 0) {
        delete record;
        return;
    }
    for (int32_t x = 0; x < width; x += tileWidth) {
        // The last tile of a strip that is not a whole number of tiles wide stops at its edge.
        int32_t right = x + tileWidth < width ? x + tileWidth : width;
        ImageHolder tile;
        tile.assign(new ImageTile(record, SurfaceRect{x, 0, right, record->height()}));
        out.add(tile);
    }
}
