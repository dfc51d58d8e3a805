#include "platform/os/FontEngine.h"
#include "platform/os/FontFace.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Canvas {
    int width;
    int height;
    std::vector<std::uint16_t> pixels;
    Canvas(int w, int h, std::uint16_t fill = 0) : width(w), height(h), pixels(w * h, fill) {}
    TextTarget target(int left, int top, int right, int bottom) {
        TextTarget t;
        t.bits = pixels.data();
        t.width = width;
        t.height = height;
        t.stride = width;
        t.clipLeft = left;
        t.clipTop = top;
        t.clipRight = right;
        t.clipBottom = bottom;
        return t;
    }
    TextTarget whole() { return target(0, 0, width, height); }
    std::uint16_t at(int x, int y) const { return pixels[y * width + x]; }
};

TEST(FontEngineTest, FacesOfThePhoneAndUnknownFacesResolveToTheFallback) {
    FontEngine& engine = FontEngine::instance();
    struct Case {
        const char* asked;
        const char* used;
    } cases[] = {
        {"Nina", "DejaVu Sans"},
        {"Monaco", "DejaVu Sans"},
        {"nina", "DejaVu Sans"},
        {"No Such Face Anywhere", "DejaVu Sans"},
        {"", "DejaVu Sans"},
        {"dejavu sans mono", "dejavu sans mono"},
        // Pattern syntax is never parsed: the whole text is a family name that does not exist.
        {"DejaVu Sans Mono:weight=200", "DejaVu Sans"},
        {"DejaVu Sans Mono:file=/etc/passwd", "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine.resolveFamily(c.asked), c.used) << c.asked;
    }
    auto face = engine.open("No Such Face Anywhere", 13, false, false, false);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->family(), "DejaVu Sans");
}

TEST(FontEngineTest, HintedMetricsAreWholePixelsOfTheRequestedSize) {
    // DejaVu Sans at a 13-pixel em: ascent ceil(1901 * 13 / 2048), descent ceil(483 * 13 / 2048).
    auto face = FontEngine::instance().open("Nina", 13, false, false, false);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->pixelHeight(), 13);
    EXPECT_EQ(face->metrics().ascent, 13);
    EXPECT_EQ(face->metrics().descent, 4);
    EXPECT_EQ(face->metrics().height, 17);
    EXPECT_EQ(face->metrics().internalLeading, 4);
    auto big = FontEngine::instance().open("Nina", 16, false, false, false);
    ASSERT_NE(big, nullptr);
    EXPECT_GT(big->metrics().height, face->metrics().height);
    EXPECT_GT(face->advance(u'W'), face->advance(u'i'));
    // A space takes room of its own, less than a wide letter's.
    EXPECT_GT(face->advance(u' '), 0);
    EXPECT_LT(face->advance(u' '), face->advance(u'W'));
    EXPECT_GE(big->advance(u' '), face->advance(u' '));
}

TEST(FontEngineTest, CharactersTheFaceLacksComeFromAFaceThatHasThem) {
    auto face = FontEngine::instance().open("Nina", 16, false, false, false);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->familyFor(U'A'), "DejaVu Sans");
    EXPECT_EQ(face->familyFor(U'\u0416'), "DejaVu Sans");
    struct Case {
        const char* script;
        char16_t ch;
    } cases[] = {
        {"Chinese", u'\u4e2d'},   {"Japanese kana", u'\u3042'},
        {"Devanagari", u'\u0915'}, {"Kannada", u'\u0C95'},       {"Arabic", u'\u0639'},
        {"Hebrew", u'\u05D0'},
    };
    for (const Case& c : cases) {
        const std::string family = face->familyFor(c.ch);
        EXPECT_FALSE(family.empty()) << c.script << ": no installed face has it";
        Canvas canvas(40, 40);
        const int advance = face->drawText(canvas.whole(), 2, 2, &c.ch, 1, 0xFFFF);
        EXPECT_EQ(advance, face->advance(c.ch)) << c.script;
        EXPECT_GT(advance, 0) << c.script;
        int inked = 0;
        for (std::uint16_t p : canvas.pixels) inked += p != 0;
        EXPECT_GT(inked, 10) << c.script;
    }
    // The ideograph is drawn from its own face, not as the primary face's missing-glyph box.
    EXPECT_NE(face->familyFor(U'\u4e2d'), "DejaVu Sans");
    EXPECT_GE(face->advance(u'\u4e2d'), 12) << "an ideograph is about an em wide";
    // A character that no installed face has draws nothing from any other face.
    EXPECT_EQ(face->familyFor(U'\U0010FFFD'), "");
}

TEST(FontEngineTest, DrawnTextIsAsWideAsItsAdvancesAndStaysInsideTheClip) {
    auto face = FontEngine::instance().open("Nina", 13, false, false, true);
    ASSERT_NE(face, nullptr);
    const std::u16string text = u"Wavy hjgq \u0141\u00f3d\u017a \u0416\u0436 \u20ac";
    int sum = 0;
    for (char16_t ch : text) sum += face->advance(ch);

    Canvas full(200, 30);
    EXPECT_EQ(face->drawText(full.whole(), 2, 3, text.data(), static_cast<int>(text.size()), 0xFFFF),
              sum);
    int inkRight = -1;
    int inked = 0;
    for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < full.width; ++x)
            if (full.at(x, y)) {
                ++inked;
                inkRight = std::max(inkRight, x);
                EXPECT_GE(y, 3);
                EXPECT_LT(y, 3 + face->metrics().height);
            }
    EXPECT_GT(inked, 50);
    EXPECT_LE(inkRight, 2 + sum + 1);

    // Clipped drawing is the unclipped drawing cut to the clip.
    Canvas clipped(200, 30);
    face->drawText(clipped.target(20, 6, 60, 12), 2, 3, text.data(), static_cast<int>(text.size()),
                   0xFFFF);
    for (int y = 0; y < clipped.height; ++y)
        for (int x = 0; x < clipped.width; ++x) {
            bool inside = x >= 20 && x < 60 && y >= 6 && y < 12;
            EXPECT_EQ(clipped.at(x, y), inside ? full.at(x, y) : 0) << x << "," << y;
        }
}

TEST(FontEngineTest, AClipLargerThanTheBufferIsCutToTheBuffer) {
    auto face = FontEngine::instance().open("Nina", 13, true, true, true);
    ASSERT_NE(face, nullptr);
    const std::u16string text = u"Outside";
    const int n = static_cast<int>(text.size());
    Canvas canvas(16, 16, 0x1234);
    for (auto [x, y] : {std::pair{-500, 0}, {500, 0}, {0, -500}, {0, 500}}) {
        face->drawText(canvas.target(-1000, -1000, 1000, 1000), x, y, text.data(), n, 0);
    }
    for (std::uint16_t p : canvas.pixels) ASSERT_EQ(p, 0x1234);
    // Partly outside on every side: only the buffer's own pixels change (ASan guards the rest).
    for (auto [x, y] : {std::pair{-3, -10}, {10, 10}, {-20, 8}}) {
        face->drawText(canvas.target(-1000, -1000, 1000, 1000), x, y, text.data(), n, 0);
    }
    int changed = 0;
    for (std::uint16_t p : canvas.pixels) changed += p != 0x1234;
    EXPECT_GT(changed, 0);
}

TEST(FontEngineTest, AntiAliasedEdgesBlendTowardTheBackground) {
    auto face = FontEngine::instance().open("Nina", 20, false, false, false);
    ASSERT_NE(face, nullptr);
    Canvas canvas(40, 30, 0x0000);
    const char16_t o = u'O';
    face->drawText(canvas.whole(), 2, 2, &o, 1, 0xFFFF);
    bool partial = false;
    for (std::uint16_t p : canvas.pixels) {
        if (p == 0 || p == 0xFFFF) continue;
        partial = true;
        // Grey blends of white over black keep the three channels in step.
        int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
        EXPECT_NEAR(r * 2, g, 2);
        EXPECT_EQ(r, b);
    }
    EXPECT_TRUE(partial);
}

TEST(FontEngineTest, GlyphCacheStaysBounded) {
    auto face = FontEngine::instance().open("Nina", 10, false, false, false);
    ASSERT_NE(face, nullptr);
    for (char16_t ch = 0x100; ch < 0x100 + 3 * FontFace::CacheLimit; ++ch) face->advance(ch);
    EXPECT_LE(face->cachedGlyphs(), FontFace::CacheLimit);
    EXPECT_GT(face->advance(u'\u0416'), 0);
}

TEST(FontEngineTest, SurrogatePairsTakeTheRoomOfOneMissingGlyph) {
    auto face = FontEngine::instance().open("Nina", 13, false, false, false);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->advance(0xD83D), 0);
    EXPECT_GT(face->advance(0xDE00), 0);
}

TEST(FontEngineTest, ListsInstalledFamiliesAndScalableSizes) {
    FontEngine& engine = FontEngine::instance();
    std::vector<std::string> families = engine.listFamilies();
    EXPECT_NE(std::find(families.begin(), families.end(), "DejaVu Sans"), families.end());
    std::vector<int> sizes = engine.listSizes("DejaVu Sans");
    ASSERT_EQ(sizes.size(), 16u);
    EXPECT_EQ(sizes.front(), 6);
    EXPECT_EQ(sizes.back(), 36);
    EXPECT_TRUE(engine.listSizes("No Such Face Anywhere").empty());
}

}  // namespace
