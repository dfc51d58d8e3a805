#pragma once
// One font request shared by every FontSpec with the same size class and style: it realises the
// platform font on the surface being drawn, at the process-wide face and base size, and keeps
// the widths of characters 0-255 so that layout measures Latin text without asking the font.
// Records live in one process-wide list for the whole run (Fonts.h). UI thread only.
#include <cstdint>
#include <memory>

#include "platform/graphics/PlatformFont.h"

class Surface;

class FontRecord {
public:
    FontRecord(int32_t sizeClass, bool bold, bool italic, bool underline);
    ~FontRecord();
    FontRecord(const FontRecord&) = delete;
    FontRecord& operator=(const FontRecord&) = delete;

    bool matches(int32_t sizeClass, bool bold, bool italic, bool underline) const {
        return m_sizeClass == sizeClass && m_bold == bold && m_italic == italic &&
               m_underline == underline;
    }

    // Creates the platform font through a device context of the surface unless it exists;
    // stays unrealised when the surface lends no context or no font can be loaded.
    void realize(Surface& surface);
    bool isRealized() const { return m_font != nullptr; }
    // Drops the platform font so that the next use creates it at the current face and size.
    void forget() { m_font.reset(); }

    // Points asked for this size class at a base size (clamped to MinPoints-MaxPoints first).
    static int32_t pointsFor(int32_t sizeClass, int32_t basePoints);
    static constexpr int32_t MinPoints = 4;
    static constexpr int32_t MaxPoints = 72;

    // The measuring calls realise first and measure 0 when that fails.
    int32_t charWidth(char16_t ch, Surface& surface);
    int32_t textWidth(Surface& surface, const char16_t* chars, int32_t count);
    // How many characters from the first fit in width, and in used their width; when not even
    // the first fits, 0 with used = the first character's width.
    int32_t fitCount(Surface& surface, const char16_t* chars, int32_t count, int32_t width,
                     int32_t* used);

    int32_t sizeClass() const { return m_sizeClass; }
    bool bold() const { return m_bold; }
    bool italic() const { return m_italic; }
    bool underline() const { return m_underline; }
    int32_t height() const { return m_height; }
    int32_t internalLeading() const { return m_internalLeading; }
    PlatformFont* font() const { return m_font.get(); }
    // The pixel height the platform font was asked for (0 before the first realisation).
    int32_t requestedPixelHeight() const { return m_requestedPixels; }

private:
    int32_t m_sizeClass;
    bool m_bold;
    bool m_italic;
    bool m_underline;
    std::unique_ptr<PlatformFont> m_font;
    int32_t m_height = 0;
    int32_t m_internalLeading = 0;
    int32_t m_widths[256] = {};
    int32_t m_requestedPixels = 0;
};
