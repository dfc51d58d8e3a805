#pragma once
// Reads one text of the rich-text markup language (tags, attributes, entities, style
// declarations and style classes) into the runs, the plain text they point into and the links.
// Every tag saves the current style and its close restores it. Markup comes from resources,
// from the screens and from the server, so nothing is rejected: whatever the input, parsing ends
// with runs, and every depth, count and number it reads is bounded.
#include <cstdint>

#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Vector.h"
#include "ui/toolkit/StringPair.h"
#include "ui/toolkit/Style.h"
#include "ui/toolkit/TextRun.h"

using StyleArray = Vector<Style>;

class MarkupParser {
public:
    // Tags opened beyond this depth are counted but share one saved style: closing any of them
    // restores the style that was in force when the depth was reached.
    static constexpr int32_t MaxStyleDepth = 256;
    // Breaks requested before one run count up to this many lines.
    static constexpr int32_t MaxBreakBits = 64 * TextRun::BreakUnit;
    // Padding read from declarations is kept within +-MaxPadding pixels.
    static constexpr int32_t MaxPadding = 1000;
    // Tile numbers of img tags above this are cut to it.
    static constexpr int32_t MaxTileIndex = 65535;
    // Distinct pictures (name and tile) one text may show; the images of a name and tile are
    // shared by all its tags, and pictures beyond this many show as missing.
    static constexpr int32_t MaxPictures = 256;

    // Appends to the three outputs; the caller empties them first. Of baseStyle only the text
    // colour is used.
    MarkupParser(const String& markup, TextRunArray& runs, StringPairArray& links,
                 StringBuffer& text, const Style& baseStyle);
    MarkupParser(const MarkupParser&) = delete;
    MarkupParser& operator=(const MarkupParser&) = delete;

    void parse();

    // Applies a declarations text ("background:...;border:...;padding:...") to the style; the
    // first empty piece between semicolons ends it.
    static void applyDeclarations(const String& declarations, Style& style);

private:
    enum TagCode : int32_t;

    bool atEnd() const { return m_pos >= m_count; }
    char16_t current() const { return m_chars[m_pos]; }
    bool isOrdinaryAt(int32_t pos) const;
    void skipSpaces();

    void parseText();
    void appendEntity();
    void closeRun();
    void startEmptyRun(int32_t kind);

    void parseTag();
    TagCode readTagCode();
    // Skips up to and including the next ">"; true when a "/" was passed on the way.
    bool skipPastTagEnd();
    void openTag(TagCode code);
    void closeTag(TagCode code);
    void pushStyles();
    void popStyles();

    void readAttributes();
    String attribute(const char16_t* name) const;
    void setFont(int32_t sizeClass, int32_t styleBits, ColorRef colour);

    void openLink();
    void openButton();
    void openColour();
    void openImage();
    void openSpan();
    ImageHolder pictureFor(const String& name, int32_t tile);

    const char16_t* m_chars;
    int32_t m_count;
    int32_t m_pos = 0;
    String m_markup;  // keeps m_chars alive

    StyleArray m_styleStack;
    int32_t m_overflowDepth = 0;
    Style m_overflowStyle;
    Style m_overflowFocusStyle;

    TextRun m_run;
    Style m_baseStyle;  // what a closing tag with nothing open goes back to
    Style m_baseFocusStyle;
    StringPairArray m_attributes;
    StringVector m_pictureKeys;
    Vector<ImageHolder> m_pictures;

    TextRunArray& m_runs;
    StringPairArray& m_links;
    StringBuffer& m_text;
};

// MarkupParser over one markup text.
void parseMarkup(const String& markup, TextRunArray& runs, StringPairArray& links,
                 StringBuffer& text, const Style& baseStyle);
