#pragma once
// Anything the toolkit can show as a picture: a loaded record, a tile of one, or nothing yet.
// Widgets keep images through ImageHolder, which counts the holders kept in the image itself and
// deletes it with the last one. Images belong to the UI thread.
#include <cstdint>

#include "platform/graphics/Drawable.h"

class ImageHolder;

class Image : public Drawable {
public:
    Image() = default;
    ~Image() override = default;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // 0 while the picture is not loaded.
    virtual int32_t height() const = 0;
    virtual int32_t width() const = 0;
    // Asks the engine for a picture that is not on the device yet; the urgent form goes ahead
    // of queued work.
    virtual void requestDownload(int32_t argument) = 0;
    virtual void requestDownloadUrgent(int32_t argument) = 0;
    virtual bool isLoaded() const = 0;
    virtual bool isRemote() const = 0;

    int32_t holderCount() const { return m_holderCount; }

private:
    friend class ImageHolder;
    int32_t m_holderCount = 0;
};
