// The markup language as the parser reads it: runs, breaks, entities, tags and their styles,
// attributes, declarations and style classes, and markup that is malformed or hostile.
#include "ui/toolkit/MarkupParser.h"

#include "platform/core/Utf8.h"
#include "platform/graphics/FontRecord.h"
#include "tests/support/FuzzSeeds.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/Image.h"
#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/StyleClasses.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Three different non-zero bytes, so that swapped channels show up, as does the black (0) that
// size tags set.
constexpr ColorRef BaseColour = 0x123456;

// One parse of one markup string. Runs hold offsets into text, the decoded output, not into the
// markup, and a run's linkIndex points into links.
struct Parsed {
    TextRunArray runs;
    StringPairArray links;
    StringBuffer text;

    explicit Parsed(const std::string& markup) {
        testsupport::saveFuzzSeed("markup", markup);
        Style base;
        base.font.setColour(BaseColour);
        // A background that plain runs must not inherit: the first test expects BackgroundNone
        // although the base is solid.
        base.backgroundKind = Style::BackgroundSolid;
        parseMarkup(fromUtf8(markup), runs, links, text, base);
    }

    const TextRun& run(int i) const { return runs.data()[i]; }
    std::string textOf(int i) const {
        return toUtf8(text.toString().substring(run(i).start, run(i).end));
    }
    // The kinds of all runs, one digit each.
    std::string kinds() const {
        // 1 is text, 2 an image, 3 a rule, 4 a button, 5 and 6 the start and end of a span. With
        // one digit per run, a position in the string is also the run's index.
        std::string out;
        for (int i = 0; i < runs.count(); ++i) out += char('0' + run(i).kind);
        return out;
    }
};

int32_t sizeClass(const Style& style) { return style.font.record()->sizeClass(); }

TEST(MarkupParser, PlainTextIsOneRunInTheBaseColourAndMediumFont) {
    Parsed p("Hello,  world\n");
    ASSERT_EQ(p.kinds(), "1");
    EXPECT_EQ(p.textOf(0), "Hello,  world\n");
    EXPECT_EQ(p.run(0).style.font.colour(), BaseColour);
    EXPECT_EQ(sizeClass(p.run(0).style), 1);
    EXPECT_EQ(p.run(0).style.font.styleBits(), 0);
    // Nothing but the text colour comes from the base style.
    EXPECT_EQ(p.run(0).style.backgroundKind, Style::BackgroundNone);
    EXPECT_EQ(p.run(0).linkIndex, -1);
    EXPECT_EQ(p.run(0).alignment, AlignLeft);
}

TEST(MarkupParser, BreaksWaitForTheNextRunAndAreDroppedAtTheEnd) {
    // Pending breaks add up: br counts 8, and b with a digit counts 4 whatever the digit, so br
    // then b2 gives 8 + 4 = 12 on the next run. With no run to follow they are lost, and a closing
    // br adds nothing.
    struct Case {
        const char* markup;
        const char* kinds;
        int breakBits[3];
    } cases[] = {
        {"one<br>two", "11", {0, 8}},
        {"<br><br/>x", "1", {16}},
        {"x<br>", "1", {0}},
        {"<b2/>a<b8>b<b4>c", "111", {4, 4, 4}},
        {"a<br><b2>b", "11", {0, 12}},
        {"a</br>b", "11", {0, 0}},
    };
    for (const Case& c : cases) {
        Parsed p(c.markup);
        ASSERT_EQ(p.kinds(), c.kinds) << c.markup;
        for (int i = 0; i < p.runs.count(); ++i) {
            EXPECT_EQ(p.run(i).breakBits, c.breakBits[i]) << c.markup << " run " << i;
        }
    }
}

TEST(MarkupParser, EntitiesAreReplacedOnlyWhenKnownAndNotAtTheVeryEnd) {
    // Names match in either letter case, unknown names stay as written, and both dashes become a
    // plain hyphen. Of two ampersands in a row, the first stays text and the second starts the
    // entity. The amp entity is decoded before x but kept as written when it ends the input.
    struct Case {
        const char* markup;
        const char* text;
    } cases[] = {
        {"&amp;x", "&x"},
        {"x&amp;", "x&amp;"},
        {"&AMP;x &Lt;y", "&x <y"},
        {"&foo;x", "&foo;x"},
        {"&lt;&gt;&quot;&apos;.", "<>\"'."},
        {"a&nbsp;b&NBSI;c&nbsh;d", "a\u00A0b\u00A0c\u00A0d"},
        {"a&mdash;b&ndash;c", "a-b-c"},
        {"&&amp;;", "&&;"},
        {"&verylongname;x", "&verylongname;x"},
        {"&", "&"},
    };
    for (const Case& c : cases) {
        Parsed p(c.markup);
        ASSERT_EQ(p.kinds(), "1") << c.markup;
        EXPECT_EQ(p.textOf(0), c.text) << c.markup;
    }
}

TEST(MarkupParser, TagsAreChosenByTheirFirstCharacters) {
    // The start of the name decides: br breaks, b with a digit is a smaller break, bu is a button,
    // and b or big is bold. h1 is taken for a rule, while ch and zz leave the text plain. Blanks
    // around the name are skipped.
    struct Case {
        const char* markup;
        const char* kinds;
        int breakBits;  // of the last run
        int styleBits;  // of the last run
    } cases[] = {
        {"<br>x", "1", 8, 0},
        {"<b2>x", "1", 4, 0},
        {"<b>x", "1", 0, FontSpec::StyleBold},
        {"<big>x", "1", 0, FontSpec::StyleBold},
        {"<bu>x</bu>", "4", 0, FontSpec::StyleBold},
        {"<i>x", "1", 0, FontSpec::StyleItalic},
        {"<u><b>x", "1", 0, FontSpec::StyleBold | FontSpec::StyleUnderline},
        {"<h1>x", "31", 0, 0},
        {"<hr/>", "3", 0, 0},
        {"<ch>x", "1", 0, 0},
        {"<zz q=\"1\">x", "1", 0, 0},
        {"< b >x", "1", 0, FontSpec::StyleBold},
    };
    for (const Case& c : cases) {
        Parsed p(c.markup);
        ASSERT_EQ(p.kinds(), c.kinds) << c.markup;
        const TextRun& last = p.run(p.runs.count() - 1);
        EXPECT_EQ(last.breakBits, c.breakBits) << c.markup;
        if (last.kind == RunText) {
            EXPECT_EQ(last.style.font.styleBits(), c.styleBits) << c.markup;
        }
    }
}

TEST(MarkupParser, SizeTagsSetBlackAndKeepStyleBits) {
    // A size tag's close brings back the bold style it started from, so m and s do not build on
    // the size tag before them.
    Parsed p("<b><l>L</l><m>M</m><s>S</s>B");
    ASSERT_EQ(p.kinds(), "1111");
    EXPECT_EQ(sizeClass(p.run(0).style), 2);
    EXPECT_EQ(sizeClass(p.run(1).style), 1);
    EXPECT_EQ(sizeClass(p.run(2).style), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(p.run(i).style.font.styleBits(), FontSpec::StyleBold);
        EXPECT_EQ(p.run(i).style.font.colour(), 0u);
    }
    // The closes brought back the bold style in the base colour.
    EXPECT_EQ(p.run(3).style.font.colour(), BaseColour);
}

TEST(MarkupParser, SmallAndColourNestEitherWay) {
    // The inner tag decides the colour, but color leaves the size alone: s inside turns the text
    // black, color inside keeps it small and makes it 0xFF0000.
    Parsed inside("<color f=\"l\"><s>x</s></color>");
    EXPECT_EQ(sizeClass(inside.run(0).style), 0);
    EXPECT_EQ(inside.run(0).style.font.colour(), 0u);
    Parsed outside("<s><color f=\"l\">x</color></s>");
    EXPECT_EQ(sizeClass(outside.run(0).style), 0);
    EXPECT_EQ(outside.run(0).style.font.colour(), 0xFF0000u);
}

TEST(MarkupParser, ColourTagValues) {
    // Markup writes red, green, blue, while ColorRef keeps red in the lowest byte: 112233 becomes
    // 0x332211. A leading # or 0x is skipped, and g, s and n are short names for greys.
    struct Case {
        const char* attributes;
        ColorRef text;
        int backgroundKind;
        ColorRef background;
    } cases[] = {
        {"f=\"g\"", 0xC0C0C0, 1, 0},
        {"f=\"s\"", 0xA0A0A0, 1, 0},
        {"f=\"n\"", 0xA0A0A0, 1, 0},
        {"f=\"112233\"", 0x332211, 1, 0},
        {"f=\"0x112233\"", 0x332211, 1, 0},
        {"f=\"#112233\" b=\"445566\"", 0x332211, 1, 0x665544},
        {"b=\"transparent\"", BaseColour, 0, 0},
        // Digits past the sixth are left out: the colour written first stays.
        {"f=\"FFFFFFFFFFFFFFFFFFFF1\"", 0xFFFFFF, 1, 0},
        {"f=\"#11223380\"", 0x332211, 1, 0},
    };
    for (const Case& c : cases) {
        // The outer tag sets a solid background of colour 0, so a case that names no background
        // shows the inherited 1 and 0, and transparent has something to switch off.
        Parsed p(std::string("<color b=\"0\"><color ") + c.attributes + ">x");
        ASSERT_EQ(p.kinds(), "1") << c.attributes;
        EXPECT_EQ(p.run(0).style.font.colour(), c.text) << c.attributes;
        EXPECT_EQ(p.run(0).style.backgroundKind, c.backgroundKind) << c.attributes;
        EXPECT_EQ(p.run(0).style.backgroundColour, c.background) << c.attributes;
    }
}

TEST(MarkupParser, AlignmentOutlivesItsClosingTag) {
    // Alignment is not among the things a closing tag restores: b stays centred until the r tag
    // opens, and e stays left because of the x tag before it.
    Parsed p("<c>a</c>b<r>c</r><x>d</x>e");
    ASSERT_EQ(p.kinds(), "11111");
    const int expected[] = {AlignCentre, AlignCentre, AlignRight, AlignLeft, AlignLeft};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.run(i).alignment, expected[i]) << i;
}

TEST(MarkupParser, AClosingTagWithNothingOpenRestoresTheBaseStyle) {
    Parsed p("a</b>b");
    ASSERT_EQ(p.kinds(), "11");
    EXPECT_EQ(p.run(0).style.font.colour(), BaseColour);
    EXPECT_EQ(p.run(1).style.font.colour(), BaseColour);
    EXPECT_EQ(sizeClass(p.run(1).style), 1);
    // A stray end of a span in a feed's text keeps the page's colour too.
    Parsed span("<b>a</b></span>b</span>c");
    // Both ends of span find nothing open, as the b tag is closed before them. Runs other than
    // text are passed over, since the colour of the text is what matters here.
    for (int i = 0; i < span.runs.count(); ++i) {
        if (span.run(i).kind == RunText) {
            EXPECT_EQ(span.run(i).style.font.colour(), BaseColour) << i;
        }
    }
    EXPECT_EQ(span.textOf(span.runs.count() - 1), "c");
    // Closing tags are matched to nothing: </i> closes the b.
    Parsed q("<b>a</i>b");
    EXPECT_EQ(q.run(1).style.font.styleBits(), 0);
}

TEST(MarkupParser, LinksCarryTheirIndexAndTheLinkStyles) {
    Parsed p("<a name=\"n\" href=\"http://x\"><i>one</i><img src=\"x.png\"/><hr></a>two"
             "<a href=\"b:back\">three</a>");
    ASSERT_EQ(p.links.count(), 2);
    EXPECT_EQ(toUtf8(p.links.data()[0].name), "n");
    EXPECT_EQ(toUtf8(p.links.data()[0].value), "http://x");
    EXPECT_TRUE(p.links.data()[1].name.isEmpty());
    EXPECT_EQ(toUtf8(p.links.data()[1].value), "b:back");
    // The empty run the link starts, then its text, image and rule; then plain text.
    ASSERT_EQ(p.kinds(), "1123111");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(p.run(i).linkIndex, 0) << i;
    EXPECT_TRUE(p.run(1).isInLink(0));
    EXPECT_FALSE(p.run(1).isInLink(-1));
    EXPECT_EQ(p.textOf(1), "one");
    // Text inside a link takes the link styles whatever tags stand around it.
    const Style link = styleLink(false);
    EXPECT_EQ(p.run(1).style.font.colour(), link.font.colour());
    EXPECT_EQ(p.run(1).style.font.styleBits(), link.font.styleBits());
    EXPECT_EQ(p.run(1).focusStyle.backgroundColour, styleLink(true).backgroundColour);
    EXPECT_EQ(p.run(4).linkIndex, -1);
    EXPECT_EQ(p.textOf(4), "two");
    // Opening a link writes an empty text run before its content, so the second link starts with
    // run 5 and has its text in run 6.
    EXPECT_EQ(p.run(6).linkIndex, 1);
}

TEST(MarkupParser, ALinkWithAnEmptyHrefLooksLikeALinkButIsNone) {
    // The empty start run is written and the link style applied all the same, but nothing is added
    // to links and the text keeps index -1.
    Parsed p("<a href=\"\">text</a>");
    EXPECT_EQ(p.links.count(), 0);
    ASSERT_EQ(p.kinds(), "11");
    EXPECT_EQ(p.run(1).linkIndex, -1);
    EXPECT_EQ(p.run(1).style.font.colour(), styleLink(false).font.colour());
}

TEST(MarkupParser, AttributesNeedWhiteSpaceAndQuotedValues) {
    Parsed glued("<a href=\"h\"name=\"n\">x</a>");
    ASSERT_EQ(glued.links.count(), 1);
    EXPECT_TRUE(glued.links.data()[0].name.isEmpty());
    // An unquoted value also costs the tag the attribute after it: href is well formed here, yet
    // no link is made.
    Parsed unquoted("<a name=n href=\"h\">x</a>");
    EXPECT_EQ(unquoted.links.count(), 0);
    // An unterminated value runs to the end of the input.
    Parsed open("<a href=\"http://x>never closed");
    ASSERT_EQ(open.links.count(), 1);
    EXPECT_EQ(toUtf8(open.links.data()[0].value), "http://x>never closed");
    // A "/" inside a value read as an attribute does not make the tag self-closing.
    Parsed slash("<a href=\"a/b\">x</a>");
    // With x still at index 0, the link was open when x was read; a self-closing tag would have
    // ended it before.
    ASSERT_EQ(slash.kinds(), "11");
    EXPECT_EQ(slash.run(1).linkIndex, 0);
}

TEST(MarkupParser, MalformedTagsBecomeTextOrSwallowTheRest) {
    // An opening bracket with a closing one right behind it is dropped, and the closing one
    // becomes text. Before a blank, it is dropped together with the blank. A second opening
    // bracket is swallowed with the tag it stands in. With no closing bracket at all, the rest of
    // the input is lost as text.
    struct Case {
        const char* markup;
        const char* text;  // all text runs joined
    } cases[] = {
        {"a<>b", "a>b"},
        {"a< &amp;b", "a&b"},
        {"a<<b>c", "ac"},
        {"a<b never closed", "a"},
        {"a<", "a"},
        {"a</", "a"},
        {"x<button", "x"},
    };
    for (const Case& c : cases) {
        Parsed p(c.markup);
        std::string joined;
        for (int i = 0; i < p.runs.count(); ++i)
            if (p.run(i).kind == RunText) joined += p.textOf(i);
        EXPECT_EQ(joined, c.text) << c.markup;
    }
}

TEST(MarkupParser, ButtonsMakeTheirLinkLabelAndCloseThemselves) {
    // The button is a single run of kind 4 with its decoded label, without the empty start run a
    // link has. Its end tag brings back the style and link state from before it.
    Parsed p("<b><button href=\"b:go\">Go &amp; see</button>after</b>");
    ASSERT_EQ(p.kinds(), "41");
    EXPECT_EQ(p.textOf(0), "Go & see");
    EXPECT_EQ(p.run(0).linkIndex, 0);
    EXPECT_EQ(p.run(0).style.corner, styleButton(false).corner);
    ASSERT_EQ(p.links.count(), 1);
    EXPECT_EQ(toUtf8(p.links.data()[0].value), "b:go");
    EXPECT_EQ(p.textOf(1), "after");
    EXPECT_EQ(p.run(1).linkIndex, -1);
    EXPECT_EQ(p.run(1).style.font.styleBits(), FontSpec::StyleBold);
    EXPECT_EQ(p.run(1).style.font.colour(), BaseColour);

    // Unlike a link, a button with an empty href still gets an entry in links, and without a label
    // its run is empty but present.
    Parsed empty("<button href=\"\"></button>x");
    ASSERT_EQ(empty.links.count(), 1);
    ASSERT_EQ(empty.kinds(), "41");
    EXPECT_EQ(empty.run(0).start, empty.run(0).end);
    EXPECT_EQ(empty.run(1).style.font.colour(), BaseColour);
}

TEST(MarkupParser, SpansWriteAStartRunWithTheirBackgroundAndAnEndRun) {
    Parsed p("<span b=\"ff0000\" f=\"00ff00\">in</span>out");
    ASSERT_EQ(p.kinds(), "5161");
    EXPECT_EQ(p.run(0).style.backgroundKind, Style::BackgroundSolid);
    EXPECT_EQ(p.run(0).style.backgroundColour, 0x0000FFu);
    EXPECT_EQ(p.run(0).style.font.colour(), 0x00FF00u);
    // The text inside keeps its own style.
    EXPECT_EQ(p.run(1).style.backgroundKind, Style::BackgroundNone);
    EXPECT_EQ(p.run(1).style.font.colour(), BaseColour);
    EXPECT_EQ(p.run(3).style.font.colour(), BaseColour);
    Parsed plain("<span>x</span>");
    EXPECT_EQ(plain.run(0).style.backgroundKind, Style::BackgroundSolid);
}

TEST(MarkupParser, ImagesByNameOrTile) {
    Parsed p("<c><img src=\"/parser-test.png\" align=\"left\"/><img s=\"strip.png\" o=\"3\"/>");
    ASSERT_EQ(p.kinds(), "22");
    // The leading slash is dropped before the lookup, and tile -1 asks for the whole picture.
    // Comparing pointers works because one name and tile share one picture.
    ImageHolder cached = ImageCache::instance().imageFor(String(u"parser-test.png"), -1);
    EXPECT_EQ(p.run(0).image.image(), cached.image());
    // Only a remote picture takes the align value; this one keeps the current alignment.
    EXPECT_EQ(p.run(0).alignment, AlignCentre);
    EXPECT_NE(p.run(1).image.image(), nullptr);
    EXPECT_NE(p.run(1).image.image(), ImageCache::instance().imageFor(String(u"strip.png"), -1).image());

    // The reserved domain .invalid never resolves, so no real host is named. The align value holds
    // for the picture alone: x after it is back at AlignLeft.
    Parsed remote("<img src=\"http://example.invalid/a.jpg\" align=\"right\"/>x");
    ASSERT_EQ(remote.kinds(), "21");
    EXPECT_TRUE(remote.run(0).image.isRemote());
    EXPECT_EQ(remote.run(0).alignment, AlignRight);
    EXPECT_EQ(remote.run(1).alignment, AlignLeft);
}

// An article body may repeat one picture tag thousands of times: every tag of one name and tile
// shares one picture, and a text shows at most MaxPictures distinct ones.
TEST(MarkupParser, RepeatedPictureTagsShareOnePictureAndDistinctOnesAreBounded) {
    std::string repeated;
    for (int i = 0; i < 2000; ++i) repeated += "<img s=\"strip.png\" o=\"1\"/><img s=\"a.png\"/>";
    Parsed same(repeated);
    ASSERT_EQ(same.runs.count(), 4000);
    Image* tile = same.run(0).image.image();
    Image* whole = same.run(1).image.image();
    ASSERT_NE(tile, nullptr);
    ASSERT_NE(whole, nullptr);
    for (int i = 0; i < 4000; i += 2) {
        ASSERT_EQ(same.run(i).image.image(), tile) << i;
        ASSERT_EQ(same.run(i + 1).image.image(), whole) << i;
    }
    EXPECT_EQ(tile->holderCount(), 2000);  // the runs alone: the parser let go of its copy

    std::string distinct;
    // Tiles 0 to MaxPictures + 9 all differ, then tile 0 comes again, which makes MaxPictures + 11
    // runs. Tags past the limit still write a run, with an empty image, so run and tag numbers
    // stay equal.
    for (int i = 0; i < MarkupParser::MaxPictures + 10; ++i) {
        distinct += "<img s=\"strip.png\" o=\"" + std::to_string(i) + "\"/>";
    }
    distinct += "<img s=\"strip.png\" o=\"0\"/>";
    Parsed many(distinct);
    ASSERT_EQ(many.runs.count(), MarkupParser::MaxPictures + 11);
    EXPECT_FALSE(many.run(MarkupParser::MaxPictures - 1).image.isEmpty());
    EXPECT_TRUE(many.run(MarkupParser::MaxPictures).image.isEmpty());
    EXPECT_TRUE(many.run(MarkupParser::MaxPictures + 9).image.isEmpty());
    // A picture already shown stays shown.
    EXPECT_EQ(many.run(MarkupParser::MaxPictures + 10).image.image(), many.run(0).image.image());
}

TEST(MarkupParser, StyleAttributeDeclarations) {
    struct Case {
        const char* declarations;
        // 0 is no background, 1 solid, 3 and 4 the horizontal and vertical gradients. Later words
        // win: transparent blue ends solid, while white transparent ends at 0 but keeps the white.
        // greenish counts as green and purple changes nothing. In rgb(999,1,2) the 999 is cut to
        // 255, giving 0x0201FF, whereas the -1 in the case before voids the colour.
        int backgroundKind;
        ColorRef background;
        // 15 is four side bits, 1 + 2 + 4 + 8, set by the word solid; a colour without it changes
        // neither sides nor colour. 10, 20, 30 are 0x0A, 0x14, 0x1E, stored as 0x1E140A.
        int borderSides;
        ColorRef border;
        // The value goes to the first two insets. A minus sign is accepted, and a number too large
        // for 32 bits ends at MaxPadding.
        int padding;
    } cases[] = {
        {"background:red", 1, 0x0000FF, 0, 0, 0},
        {"background:rgb(1,2,3)", 1, 0x030201, 0, 0, 0},
        {"background:#112233", 1, 0x332211, 0, 0, 0},
        {"background:greenish", 1, 0x008000, 0, 0, 0},
        {"background:transparent blue", 1, 0xFF0000, 0, 0, 0},
        {"background:white transparent", 0, 0xFFFFFF, 0, 0, 0},
        {"background:#adc4ec v_gradient", 4, 0xECC4AD, 0, 0, 0},
        {"background:h_gradient purple", 3, 0, 0, 0, 0},
        {"background:rgb(999,-1,2)", 0, 0, 0, 0, 0},
        {"background:rgb(999,1,2)", 1, 0x0201FF, 0, 0, 0},
        {"border:solid rgb(10,20,30)", 0, 0, 15, 0x1E140A, 0},
        {"border:#ffffff", 0, 0, 0, 0, 0},
        {"padding:2,2,2,2", 0, 0, 0, 0, 2},
        {"padding: -3px", 0, 0, 0, 0, -3},
        {"padding:99999999999999", 0, 0, 0, 0, MarkupParser::MaxPadding},
        {"padding  :4", 0, 0, 0, 0, 4},
        {"background:red;;border:solid", 1, 0x0000FF, 0, 0, 0},
        {"background:red; border:solid", 1, 0x0000FF, 0, 0, 0},
        {";border:solid", 0, 0, 0, 0, 0},
        {"colour:red;border:solid;", 0, 0, 15, 0, 0},
    };
    // An unknown name such as colour is passed over and the next declaration applies. A
    // declaration behind an empty one, or with a blank before its name, has no effect, so those
    // cases expect borderSides 0.
    for (const Case& c : cases) {
        Style style;
        MarkupParser::applyDeclarations(fromUtf8(c.declarations), style);
        EXPECT_EQ(style.backgroundKind, c.backgroundKind) << c.declarations;
        EXPECT_EQ(style.backgroundColour, c.background) << c.declarations;
        EXPECT_EQ(style.borderSides, c.borderSides) << c.declarations;
        EXPECT_EQ(style.borderColour, c.border) << c.declarations;
        EXPECT_EQ(style.padding, (InsetGroup{c.padding, c.padding, 0, 0})) << c.declarations;
    }
    // In markup the attribute changes the current style only.
    Parsed p("<color style=\"background:red\">x");
    EXPECT_EQ(p.run(0).style.backgroundColour, 0x0000FFu);
    EXPECT_EQ(p.run(0).focusStyle.backgroundKind, Style::BackgroundNone);
}

TEST(MarkupParser, StyleClassesApplyToBothStylesAndTheirFocusVariantToFocusOnly) {
    // Classes must be registered before the parse that names them. Both styles take white from the
    // plain class, then the .focus class replaces it with 0xC0C0C0 in the focus style alone.
    registerStyleClass(String(u"parser_photo"), String(u"background:white"));
    registerStyleClass(String(u"parser_photo.focus"), String(u"background:#c0c0c0"));
    Parsed p("<a href=\"b:photo\"><img src=\"x.png\" class=\"parser_photo\"/></a>");
    ASSERT_EQ(p.kinds(), "12");
    EXPECT_EQ(p.run(1).style.backgroundColour, 0xFFFFFFu);
    EXPECT_EQ(p.run(1).focusStyle.backgroundColour, 0xC0C0C0u);
    EXPECT_EQ(p.run(1).linkIndex, 0);
    Parsed unknown("<img src=\"x.png\" class=\"parser_unregistered\"/>");
    EXPECT_EQ(unknown.run(0).style.backgroundKind, Style::BackgroundNone);
}

TEST(MarkupParser, HostileInputStaysBoundedAndNeverFails) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<b>";
    deep += "x";
    for (int i = 0; i < 5000; ++i) deep += "</b>";
    deep += "y";
    Parsed nested(deep);
    ASSERT_EQ(nested.kinds(), "11");
    EXPECT_EQ(nested.run(0).style.font.styleBits(), FontSpec::StyleBold);
    // Everything was closed again, so the default style is back.
    EXPECT_EQ(nested.run(1).style.font.styleBits(), 0);

    // Beyond the depth limit the closes restore the style in force at the limit.
    std::string capped;
    // An unknown tag such as q takes a level too without changing the style, so the limit is
    // reached before i and b open. Closing b then returns to plain text, not to italic, although i
    // is still open around y.
    for (int i = 0; i < MarkupParser::MaxStyleDepth; ++i) capped += "<q>";
    capped += "<i><b>x</b>y</i>z";
    Parsed limit(capped);
    ASSERT_EQ(limit.kinds(), "111");
    EXPECT_EQ(limit.run(0).style.font.styleBits(), FontSpec::StyleBold | FontSpec::StyleItalic);
    EXPECT_EQ(limit.run(1).style.font.styleBits(), 0);
    EXPECT_EQ(limit.run(2).style.font.colour(), BaseColour);

    std::string breaks;
    // At 8 per br the sum would reach 800000; it is held at MaxBreakBits.
    for (int i = 0; i < 100000; ++i) breaks += "<br>";
    breaks += "x";
    Parsed many(breaks);
    EXPECT_EQ(many.run(0).breakBits, MarkupParser::MaxBreakBits);

    std::string ampersands(200000, '&');
    Parsed amps(ampersands + ";");
    EXPECT_EQ(amps.text.length(), 200001);

    Parsed tile("<img src=\"strip.png\" o=\"99999999999999999999\"/>");
    ASSERT_EQ(tile.kinds(), "2");

    // The length is passed because the literal holds zero bytes and would otherwise end after the
    // a. The zero in the brackets makes a tag that shows nothing but still parts the text into two
    // runs.
    std::string zeros("a\0b<\0>c", 7);
    Parsed nul(zeros);
    EXPECT_EQ(nul.kinds(), "11");
}

}  // namespace
