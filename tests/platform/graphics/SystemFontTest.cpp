#include "platform/graphics/SystemFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SystemFont::Glyphs glyphs() {
    SystemFont::Glyphs g{};
    SystemFont::buildGlyphs(g);
    return g;
}

// A small upright buffer with the text origin at (ox, oy).
struct Strip {
    int width;
    int height;
    int ox;
    int oy;
    std::vector<std::uint16_t> pixels;
    Strip(int w, int h, int x0, int y0)
        : width(w), height(h), ox(x0), oy(y0), pixels(w * h, 0xF81F) {}
    SystemFont::Target target() {
        SystemFont::Target t;
        t.origin = pixels.data() + oy * width + ox;
        t.xStep = 1;
        t.yStep = width;
        t.left = -ox;
        t.top = -oy;
        t.right = width - ox;
        t.bottom = height - oy;
        return t;
    }
    std::uint16_t at(int x, int y) const { return pixels[y * width + x]; }
    int draw(const std::u16string& text, int limit, std::uint32_t colour, int flags) {
        static const SystemFont::Glyphs g = glyphs();
        return SystemFont::drawText(g, target(), text.c_str(), limit, colour, flags);
    }
    // Columns holding any pixel of the given value.
    int columnsWith(std::uint16_t value) const {
        int n = 0;
        for (int x = 0; x < width; ++x) {
            bool has = false;
            for (int y = 0; y < height; ++y) has = has || at(x, y) == value;
            n += has;
        }
        return n;
    }
};

TEST(SystemFontTest, GlyphTableRunsAndInvariants) {
    SystemFont::Glyphs g = glyphs();
    int sum = 0;
    int bars = 0;
    for (int k = 0; k < SystemFont::GlyphCount; ++k) {
        const int advance = g.advance[k];
        sum += advance;
        for (int r = 0; r < SystemFont::Rows; ++r) {
            // The leftmost column is the gap between characters and nothing lies left of it.
            EXPECT_EQ(g.rows[r][k] >> (advance - 1), 0) << "char " << k + 0x20 << " row " << r;
        }
        const bool bar = g.rows[4][k] == 31 && !g.rows[0][k] && !g.rows[1][k] && !g.rows[2][k] &&
                         !g.rows[3][k];
        bars += bar && k + 0x20 < 0x61;
    }
    EXPECT_EQ(sum, 434);
    EXPECT_EQ(bars, 7);
    for (int c = 0x61; c <= 0x7A; ++c) {
        EXPECT_EQ(g.advance[c - 0x20], g.advance[c - 0x40]);
        for (int r = 0; r < SystemFont::Rows; ++r)
            EXPECT_EQ(g.rows[r][c - 0x20], g.rows[r][c - 0x40]);
    }
    // Spot checks of single entries: '!' and 'M'.
    EXPECT_EQ(g.advance[0x21 - 0x20], 2);
    EXPECT_EQ(g.rows[3][0x21 - 0x20], 0);
    EXPECT_EQ(g.advance[0x4D - 0x20], 6);
    EXPECT_EQ(g.rows[0][0x4D - 0x20], 30);
}

TEST(SystemFontTest, InkStartsAtTheOriginAndSmallLettersDrawAsCapitals) {
    Strip small(40, 5, 0, 0);
    Strip capitals(40, 5, 0, 0);
    small.draw(u"ab!z", 40, 0xFFFFFF, 0);
    capitals.draw(u"AB!Z", 40, 0xFFFFFF, 0);
    EXPECT_EQ(small.pixels, capitals.pixels);
    // 'A' = 6 9 15 9 9 with advance 5: ink in columns 0-3.
    EXPECT_EQ(capitals.at(0, 0), 0xF81F);
    EXPECT_EQ(capitals.at(1, 0), 0xFFFF);
    EXPECT_EQ(capitals.at(0, 1), 0xFFFF);
    EXPECT_EQ(capitals.at(3, 4), 0xFFFF);
    EXPECT_EQ(capitals.at(4, 0), 0xF81F);
}

TEST(SystemFontTest, CharactersAboveTheTableTakeRoomOnlyWithTheOutline) {
    Strip plain(40, 5, 0, 0);
    Strip reference(40, 5, 0, 0);
    plain.draw(u"\u007B\u00FFI", 40, 0xFFFFFF, 0);
    reference.draw(u"I", 40, 0xFFFFFF, 0);
    EXPECT_EQ(plain.pixels, reference.pixels);

    Strip outlined(40, 7, 1, 1);
    outlined.draw(u"{I", 40, 0xFFFFFF, SystemFont::OutlineFlag);
    // 'I' after the two empty columns of '{': ink at relative x 2 + 1 - 1, absolute 3.
    EXPECT_EQ(outlined.at(3, 1), 0xFFFF);
    EXPECT_EQ(outlined.at(2, 1), 0);
    EXPECT_EQ(outlined.at(4, 3), 0);
    EXPECT_EQ(outlined.at(3, 0), 0);
    EXPECT_EQ(outlined.at(3, 6), 0);
    EXPECT_EQ(outlined.at(2, 0), 0xF81F);  // the outline has no corners
    EXPECT_EQ(outlined.columnsWith(0), 3);
    // Control characters draw as the space.
    Strip control(40, 5, 0, 0);
    control.draw(u"\tI", 40, 0xFFFFFF, 0);
    EXPECT_EQ(control.at(5, 0), 0xFFFF);
}

TEST(SystemFontTest, OutlinedGlyphHasBlackNeighboursAroundTheInk) {
    Strip s(10, 9, 2, 2);
    s.draw(u"I", 10, 0x0000FF, SystemFont::OutlineFlag);
    for (int y = 2; y < 7; ++y) {
        EXPECT_EQ(s.at(2, y), 0xF800);
        EXPECT_EQ(s.at(1, y), 0);
        EXPECT_EQ(s.at(3, y), 0);
    }
    EXPECT_EQ(s.at(2, 1), 0);
    EXPECT_EQ(s.at(2, 7), 0);
    EXPECT_EQ(s.columnsWith(0), 3);
}

TEST(SystemFontTest, ColumnLimitCutsTheText) {
    Strip s(40, 5, 0, 0);
    s.draw(u"HH", 3, 0xFFFFFF, 0);
    // 'H' = 9 9 15 9 9: columns 0 and 3 are ink, but the limit keeps x below 3.
    EXPECT_EQ(s.at(0, 0), 0xFFFF);
    EXPECT_EQ(s.at(2, 2), 0xFFFF);
    EXPECT_EQ(s.at(3, 0), 0xF81F);
    EXPECT_EQ(s.columnsWith(0xFFFF), 3);
}

TEST(SystemFontTest, OutlineNeverLeavesTheBuffer) {
    // Origin at the buffer's corner, limit at its width: the outline would reach x = -1, y = -1
    // and one column past the last, which do not exist.
    Strip s(4, 5, 0, 0);
    s.draw(u"WWW", 4, 0xFFFFFF, SystemFont::OutlineFlag);
    EXPECT_EQ(s.at(0, 0), 0xFFFF);  // 'W' = 17 ...: ink at column 0
    Strip wide(12, 7, 0, 0);
    wide.draw(u"\u00C9\u00C9", 12, 0xFFFFFF, SystemFont::OutlineFlag);  // low byte 0xC9: nothing
    for (std::uint16_t p : wide.pixels) EXPECT_EQ(p, 0xF81F);
}

}  // namespace
