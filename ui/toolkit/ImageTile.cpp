/*
 * Draws one rectangle of a record shared with other tiles, through the record's mask if it has
 * one; constructor and destructor keep the count that decides when the record goes.
 */
#include "ui/toolkit/ImageTile.h"

#include "ui/toolkit/ImageRecord.h"

ImageTile::ImageTile(ImageRecord* record, const SurfaceRect& rect) : m_record(record), m_rect(rect) {
    m_record->addTileReference();
}

ImageTile::~ImageTile() {
    // With two tiles the first release returns 1, the second 0.
    if (m_record->releaseTileReference() == 0) {
        delete m_record;
    }
}

GraphicsResult ImageTile::draw(Surface& target, int32_t x, int32_t y) {
    Surface* surface = m_record->surface();
    if (surface == nullptr) {
        return GRAPHICS_OK;
    }
    if (Surface* mask = m_record->mask()) {
        DrawFx fx;
        fx.opacityOrTint = 255;
        return target.alphaBlt(x, y, surface, &m_rect, mask, &m_rect, Surface::DrawOpacity, &fx);
    }
    return target.blt(x, y, surface, &m_rect, 0, nullptr);
}
