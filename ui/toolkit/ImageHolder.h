#pragma once
// The handle through which widgets, rich text and the image cache keep an Image. Copies share the
// image and count themselves in it; the last holder to go deletes it. An empty holder answers 0,
// false and nothing to every query.
#include <cstdint>

#include "platform/core/String.h"

class Image;

class ImageHolder {
public:
    ImageHolder() = default;
    ImageHolder(const ImageHolder& other);
    // An empty holder: the name is not looked at and no image is made.
    explicit ImageHolder(const String& name);
    // A record of its own (not cached) keeping only the square tile of that index.
    ImageHolder(const String& name, int32_t tileIndex);
    virtual ~ImageHolder();

    ImageHolder& operator=(const ImageHolder& other);

    // Holds the image instead of the one held before (null empties the holder).
    void assign(Image* image);

    Image* image() const { return m_image; }
    bool isEmpty() const { return m_image == nullptr; }
    int32_t width() const;
    int32_t height() const;
    bool isLoaded() const;
    bool isRemote() const;

    // Download requests go out only while loading pictures is switched on in the settings.
    void requestDownloadIfAllowed(int32_t argument) const;
    void requestDownloadAltIfAllowed(int32_t argument) const;

private:
    void release();

    Image* m_image = nullptr;
};
