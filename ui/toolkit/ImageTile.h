#pragma once
// One rectangle of a record's picture, as cut from an icon or animation strip. Each tile holds a
// tile reference on its record; the record goes with the last of its tiles.
#include "platform/graphics/Surface.h"
#include "ui/toolkit/Image.h"

class ImageRecord;

class ImageTile final : public Image {
public:
    ImageTile(ImageRecord* record, const SurfaceRect& rect);
    ~ImageTile() override;

    int32_t height() const override { return m_rect.bottom - m_rect.top; }
    int32_t width() const override { return m_rect.right - m_rect.left; }
    void requestDownload(int32_t) override {}
    void requestDownloadUrgent(int32_t) override {}
    bool isLoaded() const override { return true; }
    bool isRemote() const override { return false; }
    GraphicsResult draw(Surface& target, int32_t x, int32_t y) override;

    ImageRecord* record() const { return m_record; }
    const SurfaceRect& rect() const { return m_rect; }

private:
    ImageRecord* m_record;
    SurfaceRect m_rect;
};
