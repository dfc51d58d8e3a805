#pragma once
// The process-wide store of the 100 most recently used images by name and size, so that a
// picture shown in many places is loaded once. Keys and holders are kept oldest first; a hit
// moves to the newest end and the oldest entry goes when a new one is added beyond the limit.
#include <cstdint>

#include "platform/core/String.h"
#include "platform/core/Vector.h"
#include "ui/toolkit/ImageHolder.h"
#include "ui/toolkit/ImageHolderArray.h"

class ImageCache {
public:
    static constexpr int Capacity = 100;

    // The one cache; it lives for the whole run and is never destroyed.
    static ImageCache& instance();

    // Most callers pass size -1 (the picture-size setting).
    ImageHolder imageFor(const String& name, int32_t size);
    // The cropped variant, downloaded by a task of its own.
    ImageHolder croppedImageFor(const String& name, int32_t size);

    int count() {
        dropStaleEntries();
        return m_keys.count();
    }

private:
    ImageCache() = default;
    ImageHolder lookup(const String& key, const String& name, int32_t size, bool cropped);
    void add(const String& key, const ImageHolder& holder);
    // Forgets every entry made on an earlier display.
    void dropStaleEntries();

    StringVector m_keys;
    ImageHolderArray m_holders;
    uint32_t m_displayGeneration = 0;
};

// Fills out with the tiles of a built-in strip, left to right: count tiles across the strip's
// width when count > 0, else square tiles as high as the strip. The strip's record is held by
// its tiles only.
void splitImageStrip(ImageHolderArray& out, const String& name, int32_t count);
