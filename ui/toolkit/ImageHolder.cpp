/*
 * Counts the holders inside the image itself: copying and assigning both go through assign, which
 * counts the new image up before release counts the old one down and deletes it at zero. Size and
 * state queries and download requests go on to the image when there is one.
 */
#include "ui/toolkit/ImageHolder.h"

#include "platform/services/SettingsStore.h"
#include "ui/toolkit/Image.h"
#include "ui/toolkit/ImageRecord.h"

namespace {

constexpr int32_t LoadPicturesSetting = 25;
constexpr int32_t SpriteSize = 200;

}  // namespace

ImageHolder::ImageHolder(const ImageHolder& other) { assign(other.m_image); }

ImageHolder::ImageHolder(const String&) {}

ImageHolder::ImageHolder(const String& name, int32_t tileIndex) {
    auto* record = new ImageRecord(name, String(u"thumb"), SpriteSize);
    // Set before load, which ends by cutting the picture down to this tile.
    record->setTileIndex(tileIndex);
    record->load();
    assign(record);
}

ImageHolder::~ImageHolder() { release(); }

ImageHolder& ImageHolder::operator=(const ImageHolder& other) {
    assign(other.m_image);
    return *this;
}

void ImageHolder::assign(Image* image) {
    // Taking the new reference first keeps an image alive that is assigned to its own holder.
    if (image != nullptr) {
        ++image->m_holderCount;
    }
    release();
    m_image = image;
}

void ImageHolder::release() {
    // With two holders the first release leaves 1 and the image stays; the second reaches 0 and
    // deletes it.
    if (m_image != nullptr && --m_image->m_holderCount <= 0) {
        delete m_image;
    }
    m_image = nullptr;
}

int32_t ImageHolder::width() const { return m_image != nullptr ? m_image->width() : 0; }

int32_t ImageHolder::height() const { return m_image != nullptr ? m_image->height() : 0; }

bool ImageHolder::isLoaded() const { return m_image != nullptr && m_image->isLoaded(); }

bool ImageHolder::isRemote() const { return m_image != nullptr && m_image->isRemote(); }

void ImageHolder::requestDownloadIfAllowed(int32_t argument) const {
    // Read at each request, so a change of the setting counts at once for holders already made.
    if (m_image != nullptr && settings().getBool(LoadPicturesSetting)) {
        m_image->requestDownload(argument);
    }
}

void ImageHolder::requestDownloadAltIfAllowed(int32_t argument) const {
    if (m_image != nullptr && settings().getBool(LoadPicturesSetting)) {
        m_image->requestDownloadUrgent(argument);
    }
}
