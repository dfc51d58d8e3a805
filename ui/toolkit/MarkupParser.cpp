/*
 * Turns markup into styled runs, a list of links and one plain text that the runs refer to by
 * start and end. parse alternates between parseTag and parseText, which share m_run, the run in
 * the making: tags change its style, alignment, link and pending breaks, and closeRun adds a copy
 * of it to the output. An opening tag pushes the current styles and a closing tag pops them,
 * without comparing names. Malformed input raises no error: what cannot be read as a tag or an
 * entity becomes text, and unknown tags merely save and restore the styles.
 */
#include "ui/toolkit/MarkupParser.h"

#include <algorithm>

#include "platform/graphics/FontRecord.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/StyleClasses.h"

// What a tag does, after readTagCode has brought its spellings together. TagOther has no effect of
// its own but still takes part in saving and restoring styles, so its end tag does not undo an
// outer tag.
enum MarkupParser::TagCode : int32_t {
    TagOther,
    TagLink,
    TagBreak,
    TagHalfBreak,
    TagButton,
    TagBold,
    TagColour,
    TagCentre,
    TagRule,
    TagImage,
    TagItalic,
    TagLarge,
    TagMedium,
    TagFlush,
    TagRight,
    TagSpan,
    TagSmall,
    TagUnderline,
    TagLeft,
};

namespace {

// The longest entity name; a ";" further away than this cannot end a known entity.
constexpr int32_t MaxEntityName = 5;

bool isSpaceChar(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }

bool isNameChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_';
}

int32_t hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// RRGGBB as written in markup to the stored 0x00BBGGRR.
ColorRef fromRgbOrder(uint32_t rgb) {
    // Red and blue change places and green stays: FF8000 becomes 0x0080FF.
    return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

// Hexadecimal digits from pos up to the first other character, as RRGGBB; digits beyond the
// sixth (an alpha part, a typing slip) are left out, so the colour written first stays.
ColorRef readHexColour(const char16_t* chars, int32_t pos, int32_t end) {
    // Fewer than six digits fill the value from its low end: "FF" reads as 0000FF, blue, and is
    // stored as 0xFF0000. No digit at all gives black.
    uint32_t value = 0;
    for (int32_t digits = 0; pos < end && digits < 6; ++pos, ++digits) {
        int32_t digit = hexDigit(chars[pos]);
        if (digit < 0) break;
        value = (value << 4) | uint32_t(digit);
    }
    return fromRgbOrder(value);
}

// The colour of a color or span tag's "f" or "b" value: a hexadecimal RRGGBB with an optional
// "0x" or "#" in front.
ColorRef readAttributeColour(const String& value) {
    const char16_t* chars = value.text();
    int32_t pos = 0;
    int32_t end = value.length();
    // Without this step the "0" would be read as a digit and the "x" would end the number, giving
    // black.
    if (end >= 2 && chars[0] == u'0' && (chars[1] == u'x' || chars[1] == u'X')) {
        pos = 2;
    } else if (end >= 1 && chars[0] == u'#') {
        pos = 1;
    }
    return readHexColour(chars, pos, end);
}

// Decimal digits at pos (at least one), saturating at 255; pos moves past them.
bool readColourComponent(const char16_t* chars, int32_t& pos, int32_t end, uint32_t& component) {
    int32_t first = pos;
    component = 0;
    while (pos < end && chars[pos] >= u'0' && chars[pos] <= u'9') {
        // Limiting at each digit also keeps long numbers from overflowing: "300" goes 3, 30, 255,
        // and further digits leave it at 255.
        component = std::min<uint32_t>(component * 10 + uint32_t(chars[pos] - u'0'), 255u);
        ++pos;
    }
    return pos > first;
}

// "(" r "," g "," b ")" at pos.
bool readRgbTriple(const char16_t* chars, int32_t pos, int32_t end, ColorRef& colour) {
    // White space is not accepted inside the brackets, so "(1,2,3)" is read and "(1, 2, 3)" is
    // refused. The colour is written only on success.
    uint32_t rgb[3];
    if (pos >= end || chars[pos] != u'(') return false;
    ++pos;
    for (int32_t i = 0; i < 3; ++i) {
        if (!readColourComponent(chars, pos, end, rgb[i])) return false;
        const char16_t separator = i < 2 ? u',' : u')';
        if (pos >= end || chars[pos] != separator) return false;
        ++pos;
    }
    // Red goes to the low byte, the stored order: 255,128,0 gives 0x0080FF.
    colour = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    return true;
}

bool wordStartsWith(const char16_t* chars, int32_t begin, int32_t end, const char16_t* prefix) {
    int32_t length = String::lengthOf(prefix);
    // Checked first, so that the comparison does not read past the end of the word.
    if (end - begin < length) return false;
    for (int32_t i = 0; i < length; ++i) {
        if (chars[begin + i] != prefix[i]) return false;
    }
    return true;
}

bool wordEquals(const char16_t* chars, int32_t begin, int32_t end, const char16_t* word) {
    return end - begin == String::lengthOf(word) && wordStartsWith(chars, begin, end, word);
}

// The colour words of declarations: rgb(r,g,b), #RRGGBB, and words beginning with the five
// colour names.
bool readColourWord(const char16_t* chars, int32_t begin, int32_t end, ColorRef& colour) {
    // A word starting with "rgb" is decided here, and a malformed one is not tried as anything
    // else. A "#" word counts as a colour even without digits.
    if (wordStartsWith(chars, begin, end, u"rgb")) {
        return readRgbTriple(chars, begin + 3, end, colour);
    }
    if (begin < end && chars[begin] == u'#') {
        colour = readHexColour(chars, begin + 1, end);
        return true;
    }
    // Values are in stored order, blue in the high byte, which is why red is 0x0000FF.
    static const struct {
        const char16_t* name;
        ColorRef colour;
    } named[] = {
        {u"red", 0x0000FF}, {u"green", 0x008000}, {u"blue", 0xFF0000},
        {u"black", 0x000000}, {u"white", 0xFFFFFF},
    };
    for (const auto& entry : named) {
        if (wordStartsWith(chars, begin, end, entry.name)) {
            colour = entry.colour;
            return true;
        }
    }
    return false;
}

// Calls apply(begin, end) for each white-space separated word of chars[begin, end).
template <typename Apply>
void forEachWord(const char16_t* chars, int32_t begin, int32_t end, Apply apply) {
    int32_t pos = begin;
    while (pos < end) {
        while (pos < end && isSpaceChar(chars[pos])) ++pos;
        int32_t wordBegin = pos;
        while (pos < end && !isSpaceChar(chars[pos])) ++pos;
        // White space at the end of the range leaves an empty word, which is not passed on.
        if (pos > wordBegin) apply(wordBegin, pos);
    }
}

// The words may come in any order. A colour makes a missing background solid but leaves a gradient
// alone, so "red h_gradient" and "h_gradient red" give the same result. "transparent" undoes only
// what stands before it.
void applyBackground(const char16_t* chars, int32_t begin, int32_t end, Style& style) {
    forEachWord(chars, begin, end, [&](int32_t from, int32_t to) {
        ColorRef colour = 0;
        if (readColourWord(chars, from, to, colour)) {
            style.backgroundColour = colour;
            if (style.backgroundKind == Style::BackgroundNone) {
                style.backgroundKind = Style::BackgroundSolid;
            }
        } else if (wordEquals(chars, from, to, u"transparent")) {
            style.backgroundKind = Style::BackgroundNone;
        } else if (wordEquals(chars, from, to, u"h_gradient")) {
            style.backgroundKind = Style::BackgroundHGradient;
        } else if (wordEquals(chars, from, to, u"v_gradient")) {
            style.backgroundKind = Style::BackgroundVGradient;
        }
    });
}

// Only "solid" and an rgb colour have an effect; widths, colour names and "#" colours are passed
// over.
void applyBorder(const char16_t* chars, int32_t begin, int32_t end, Style& style) {
    forEachWord(chars, begin, end, [&](int32_t from, int32_t to) {
        ColorRef colour = 0;
        if (wordEquals(chars, from, to, u"solid")) {
            style.borderSides = Style::BorderAll;
        } else if (wordStartsWith(chars, from, to, u"rgb") &&
                   readRgbTriple(chars, from + 3, to, colour)) {
            style.borderColour = colour;
        }
    });
}

// The leading integer of the value: white space, an optional sign, decimal digits.
void applyPadding(const char16_t* chars, int32_t begin, int32_t end, Style& style) {
    // Only the first number counts, and what follows its digits is ignored: "12px 4px" gives 12,
    // up to the limit. It goes into the first two insets and the other two become 0. A value
    // without digits sets the padding to 0.
    int32_t pos = begin;
    while (pos < end && isSpaceChar(chars[pos])) ++pos;
    bool negative = false;
    if (pos < end && (chars[pos] == u'-' || chars[pos] == u'+')) {
        negative = chars[pos] == u'-';
        ++pos;
    }
    int32_t n = 0;
    while (pos < end && chars[pos] >= u'0' && chars[pos] <= u'9') {
        n = std::min(n * 10 + (chars[pos] - u'0'), MarkupParser::MaxPadding);
        ++pos;
    }
    if (negative) n = -n;
    style.padding = InsetGroup{n, n, 0, 0};
}

// A font without a record counts as size class 1, the one the medium tag sets.
int32_t sizeClassOf(const FontSpec& font) { return font.record() ? font.record()->sizeClass() : 1; }

// Leading decimal digits, saturating at limit; 0 when there are none.
int32_t readDecimal(const String& value, int32_t limit) {
    int32_t n = 0;
    for (int32_t i = 0; i < value.length(); ++i) {
        char16_t c = value.text()[i];
        if (c < u'0' || c > u'9') break;
        n = std::min(n * 10 + (c - u'0'), limit);
    }
    return n;
}

}  // namespace

// Of the base style only the font colour is taken; size and style bits start plain. The resulting
// pair of styles is kept because popStyles returns to it when nothing is left on the stack.
MarkupParser::MarkupParser(const String& markup, TextRunArray& runs, StringPairArray& links,
                           StringBuffer& text, const Style& baseStyle)
    : m_chars(markup.text()),
      m_count(markup.length()),
      m_markup(markup),
      m_styleStack(4),
      m_attributes(4),
      m_runs(runs),
      m_links(links),
      m_text(text) {
    FontSpec font(1, 0);
    font.setColour(baseStyle.font.colour());
    m_run.style.font = font;
    m_run.focusStyle.font = font;
    m_baseStyle = m_run.style;
    m_baseFocusStyle = m_run.focusStyle;
    // The buffer may already hold text, so positions start at its present length and not at 0.
    m_run.start = m_run.end = m_text.length();
}

// Tells whether a tag or attribute name can begin here. The end of the input counts as no, so
// callers need no check of their own.
bool MarkupParser::isOrdinaryAt(int32_t pos) const {
    if (pos >= m_count) return false;
    char16_t c = m_chars[pos];
    return c != u'<' && c != u'>' && c != u'&' && c != u'/' && !isSpaceChar(c);
}

void MarkupParser::skipSpaces() {
    while (!atEnd() && isSpaceChar(current())) ++m_pos;
}

// Each round moves on by at least one character: parseTag steps over the "<", and parseText starts
// on some other character and takes it. That is what ends the loop on broken input.
void MarkupParser::parse() {
    while (!atEnd()) {
        if (current() == u'<') {
            parseTag();
        } else {
            parseText();
        }
    }
}

void MarkupParser::parseText() {
    // openLink leaves an empty text run open. It is added here on its own, before the run for the
    // text begins.
    closeRun();
    if (m_run.linkIndex != -1) {
        // Link text always looks like a link, whatever tags stand inside the link.
        m_run.style = styleLink(false);
        m_run.focusStyle = styleLink(true);
    }
    m_run.kind = RunText;
    m_run.start = m_text.length();
    while (!atEnd() && current() != u'<') {
        if (current() == u'&') {
            appendEntity();
        } else {
            m_text.append(current());
            ++m_pos;
        }
    }
    m_run.end = m_text.length();
    closeRun();
}

// Called on a "&", it appends one character and moves past what it used up.
void MarkupParser::appendEntity() {
    static const struct {
        const char16_t* name;
        char16_t character;
    } entities[] = {
        {u"lt", u'<'},        {u"gt", u'>'},       {u"amp", u'&'},   {u"quot", u'"'},
        {u"nbsp", u'\u00A0'}, {u"nbsi", u'\u00A0'}, {u"nbsh", u'\u00A0'}, {u"apos", u'\''},
        {u"mdash", u'-'},     {u"ndash", u'-'},
    };
    const int32_t nameStart = m_pos + 1;
    // Leaves room for a name of five characters and its ";", as in "&mdash;", and keeps a lone "&"
    // from searching the rest of the input.
    const int32_t limit = std::min(m_count, nameStart + MaxEntityName + 1);
    int32_t semicolon = -1;
    for (int32_t i = nameStart; i < limit; ++i) {
        if (m_chars[i] == u';') {
            semicolon = i;
            break;
        }
    }
    // The ";" must not be the last character of the input.
    if (semicolon >= 0 && semicolon < m_count - 1) {
        const int32_t length = semicolon - nameStart;
        for (const auto& entity : entities) {
            if (String::lengthOf(entity.name) != length) continue;
            bool same = true;
            for (int32_t i = 0; i < length && same; ++i) {
                // The input is lowered and the table is not, so names in the table must be lower
                // case; "&NBSP;" is then found too.
                same = String::lowerChar(m_chars[nameStart + i]) == entity.name[i];
            }
            if (same) {
                // The character goes straight to the text and is not parsed again, so "&lt;" shows
                // a "<" and cannot begin a tag.
                m_text.append(entity.character);
                m_pos = semicolon + 1;
                return;
            }
        }
    }
    // Not a known entity: the "&" stands for itself and the characters after it follow as ordinary
    // text.
    m_text.append(u'&');
    ++m_pos;
}

void MarkupParser::closeRun() {
    // A run that never started is not kept, so breaks asked for before it wait for the next.
    if (m_run.kind == RunNone) return;
    m_runs.add(m_run);
    // Only what belongs to one run is cleared. Style, alignment and link stay for the next run,
    // while a picture or break left here would appear a second time.
    m_run.kind = RunNone;
    m_run.image = ImageHolder();
    m_run.breakBits = 0;
    m_run.start = m_run.end;
}

void MarkupParser::startEmptyRun(int32_t kind) {
    m_run.kind = kind;
    m_run.start = m_run.end = m_text.length();
}

// For an opening tag the order matters: the styles are pushed before openTag changes them, so that
// closeTag can bring the earlier ones back. Spaces after the "<" are allowed.
void MarkupParser::parseTag() {
    ++m_pos;  // "<"
    skipSpaces();
    if (atEnd()) return;
    if (current() == u'/') {
        ++m_pos;
        TagCode code = readTagCode();
        skipPastTagEnd();
        closeTag(code);
        return;
    }
    // "<", ">" and "&" end the tag step; what follows is read as text.
    if (!isOrdinaryAt(m_pos)) return;
    TagCode code = readTagCode();
    pushStyles();
    openTag(code);
    // For a button, openButton has already read past the ">" and the label, so this call runs over
    // the following "</button>". Its slash makes the tag count as self-closing, which pops the
    // styles pushed above.
    bool selfClosing = skipPastTagEnd();
    // Breaks are often written without a slash or an end tag; left open, each would keep a level
    // on the style stack.
    if (selfClosing || code == TagBreak || code == TagHalfBreak) {
        closeTag(code);
    }
}

// The first two characters decide, in lower case, and the rest of the name is skipped so that
// attributes can follow. For a one-letter name the second character is already the ">" or space
// after it, which leads to the plain case: "<b>" is bold, "<br>" a break, "<button" a button.
// Longer names fall in with their beginning, so "<big>" is bold as well.
MarkupParser::TagCode MarkupParser::readTagCode() {
    if (!isOrdinaryAt(m_pos)) return TagOther;
    const char16_t first = m_chars[m_pos];
    const char16_t second = m_pos + 1 < m_count ? m_chars[m_pos + 1] : u'\0';
    ++m_pos;
    while (!atEnd() && isNameChar(current())) ++m_pos;
    switch (first) {
    case u'a':
        return TagLink;
    case u'b':
        if (second == u'r') return TagBreak;
        if (second == u'2' || second == u'4' || second == u'8') return TagHalfBreak;
        if (second == u'u') return TagButton;
        return TagBold;
    case u'c':
        if (second == u'o') return TagColour;
        if (second == u'h') return TagOther;
        return TagCentre;
    case u'h':
        return TagRule;
    case u'i':
        return second == u'm' ? TagImage : TagItalic;
    case u'l':
        return TagLarge;
    case u'm':
        return TagMedium;
    case u'q':
        return TagFlush;
    case u'r':
        return second == u'e' ? TagOther : TagRight;
    case u's':
        if (second == u'p') return TagSpan;
        if (second == u'm') return TagOther;
        return TagSmall;
    case u'u':
        return TagUnderline;
    case u'x':
        return TagLeft;
    default:
        return TagOther;
    }
}

// Passes over whatever openTag left unread, including the ">". A tag without one runs to the end
// of the input.
bool MarkupParser::skipPastTagEnd() {
    bool slash = false;
    while (!atEnd()) {
        char16_t c = current();
        ++m_pos;
        if (c == u'>') break;
        if (c == u'/') slash = true;
    }
    return slash;
}

void MarkupParser::pushStyles() {
    // Each level takes two entries, hence twice the depth. Beyond the limit only a counter grows,
    // so deeply nested markup cannot enlarge the stack without end, and the styles in force at the
    // limit are noted once.
    if (m_styleStack.count() >= 2 * MaxStyleDepth) {
        if (m_overflowDepth == 0) {
            m_overflowStyle = m_run.style;
            m_overflowFocusStyle = m_run.focusStyle;
        }
        ++m_overflowDepth;
        return;
    }
    m_styleStack.add(m_run.style);
    m_styleStack.add(m_run.focusStyle);
}

// The focus style was pushed last and so comes off first. Levels beyond the limit are taken back
// before the stack is touched, each returning to the styles noted at the limit; otherwise inner
// end tags would use up the entries of outer ones.
void MarkupParser::popStyles() {
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        m_run.focusStyle = m_overflowFocusStyle;
        m_run.style = m_overflowStyle;
        return;
    }
    // Closing tags are matched to nothing; with nothing open the style the text started from
    // comes back (the page's base colour, not black).
    m_run.focusStyle = m_styleStack.isEmpty() ? m_baseFocusStyle : m_styleStack.removeAt(m_styleStack.count() - 1);
    m_run.style = m_styleStack.isEmpty() ? m_baseStyle : m_styleStack.removeAt(m_styleStack.count() - 1);
}

// Changes the normal style alone; the focus style keeps its font. The values arrive by copy, since
// callers read them from the very font that is replaced here.
void MarkupParser::setFont(int32_t sizeClass, int32_t styleBits, ColorRef colour) {
    FontSpec font(sizeClass, styleBits);
    font.setColour(colour);
    m_run.style.font = font;
}

void MarkupParser::openTag(TagCode code) {
    const FontSpec& font = m_run.style.font;
    switch (code) {
    case TagLink:
        openLink();
        break;
    case TagBreak:
        // Breaks gather on the run in the making and go out with the next run that is closed, so
        // two breaks before a word give that word's run two units, up to the limit.
        m_run.breakBits = std::min(m_run.breakBits + TextRun::BreakUnit, MaxBreakBits);
        break;
    case TagHalfBreak:
        m_run.breakBits = std::min(m_run.breakBits + TextRun::BreakUnit / 2, MaxBreakBits);
        break;
    case TagButton:
        openButton();
        break;
    case TagBold:
        setFont(sizeClassOf(font), font.styleBits() | FontSpec::StyleBold, font.colour());
        break;
    case TagItalic:
        setFont(sizeClassOf(font), font.styleBits() | FontSpec::StyleItalic, font.colour());
        break;
    case TagUnderline:
        setFont(sizeClassOf(font), font.styleBits() | FontSpec::StyleUnderline, font.colour());
        break;
    case TagColour:
        openColour();
        break;
    case TagCentre:
        // Alignment is not part of the saved styles, so the end tag does not undo it: it holds
        // until another alignment tag.
        m_run.alignment = AlignCentre;
        break;
    case TagRight:
        m_run.alignment = AlignRight;
        break;
    case TagLeft:
        m_run.alignment = AlignLeft;
        break;
    case TagRule:
        // A run still open goes out first, then the rule gets a run of its own without text.
        closeRun();
        startEmptyRun(RunRule);
        closeRun();
        break;
    case TagImage:
        openImage();
        break;
    case TagLarge:
        // The size tags keep bold, italic and underline but set the colour to 0, black. A colour
        // tag therefore has to stand inside a size tag to have an effect.
        setFont(2, font.styleBits(), 0);
        break;
    case TagMedium:
        setFont(1, font.styleBits(), 0);
        break;
    case TagSmall:
        setFont(0, font.styleBits(), 0);
        break;
    case TagFlush:
        closeRun();
        break;
    case TagSpan:
        openSpan();
        break;
    case TagOther:
        break;
    }
}

// Also called by parseTag for self-closing tags. Whatever the code, exactly one level of styles is
// popped, matching the push made at the opening tag.
void MarkupParser::closeTag(TagCode code) {
    if (code == TagSpan) {
        closeRun();
        startEmptyRun(RunSpanEnd);
        closeRun();
    } else if (code == TagLink) {
        // The open run must go out while it still carries the link; only then is the link taken
        // off for the text that follows.
        closeRun();
        m_run.linkIndex = -1;
    } else if (code == TagFlush) {
        closeRun();
    }
    popStyles();
}

// Expects the position right after the tag name and needs white space before each attribute; it
// stops at "/", ">" or the end. Style and class attributes take effect at once, so the caller's
// own settings afterwards override them.
void MarkupParser::readAttributes() {
    m_attributes.clear();
    while (!atEnd() && isSpaceChar(current())) {
        skipSpaces();
        if (!isOrdinaryAt(m_pos)) break;
        const int32_t nameStart = m_pos;
        while (!atEnd() && isNameChar(current())) ++m_pos;
        String name = String::fromChars(m_chars + nameStart, m_pos - nameStart);
        String value;
        // Only values in double quotes are read. An attribute without one gets an empty value, and
        // an unquoted value ends the reading, since no white space follows the name.
        if (m_pos + 1 < m_count && current() == u'=' && m_chars[m_pos + 1] == u'"') {
            m_pos += 2;
            const int32_t valueStart = m_pos;
            while (!atEnd() && current() != u'"') ++m_pos;
            value = String::fromChars(m_chars + valueStart, m_pos - valueStart);
            // Steps over the closing quote, which is missing when the value ran to the end of the
            // input.
            if (!atEnd()) ++m_pos;
        }
        if (name.equals(u"style")) {
            applyDeclarations(value, m_run.style);
        } else if (name.equals(u"class")) {
            // A class changes both styles, then its ".focus" entry changes the focus style alone:
            // class "checkbox" applies "checkbox" to both and "checkbox.focus" to the second. A
            // style attribute, above, leaves the focus style as it is.
            StringPairMap& classes = styleClassMap();
            if (classes.containsKey(value)) {
                String declarations = classes.get(value);
                applyDeclarations(declarations, m_run.style);
                applyDeclarations(declarations, m_run.focusStyle);
            }
            String focusName = value + u".focus";
            if (classes.containsKey(focusName)) {
                applyDeclarations(classes.get(focusName), m_run.focusStyle);
            }
        }
        m_attributes.add(StringPair{name, value});
    }
}

String MarkupParser::attribute(const char16_t* name) const {
    String found;
    for (int32_t i = 0; i < m_attributes.count(); ++i) {
        const StringPair& pair = m_attributes.data()[i];
        // The last of several attributes with the same name wins. A missing one gives an empty
        // text, the same as an empty value.
        if (pair.name.equals(name)) found = pair.value;
    }
    return found;
}

void MarkupParser::openLink() {
    closeRun();
    // This run stays open on purpose: it receives the link index below, so a link without any text
    // still leaves a run that carries it.
    startEmptyRun(RunText);
    readAttributes();
    // Set after the attributes were read, so a style or class on the link does not replace the
    // link look.
    m_run.style = styleLink(false);
    m_run.focusStyle = styleLink(true);
    String href = attribute(u"href");
    if (!href.isEmpty()) {
        m_links.add(StringPair{attribute(u"name"), href});
        m_run.linkIndex = m_links.count() - 1;
    }
}

// Unlike other tags, a button reads its own label, up to the next "<", and adds its finished run
// before returning.
void MarkupParser::openButton() {
    closeRun();
    startEmptyRun(RunButton);
    readAttributes();
    const Style keptStyle = m_run.style;
    const Style keptFocusStyle = m_run.focusStyle;
    m_run.style = styleButton(false);
    m_run.focusStyle = styleButton(true);
    String icon = attribute(u"img");
    if (!icon.isEmpty()) {
        m_run.image = ImageCache::instance().imageFor(icon, -1);
    }
    // Searched by name because attribute() cannot tell an empty href from a missing one. The break
    // keeps a repeated href from making a second link.
    for (int32_t i = 0; i < m_attributes.count(); ++i) {
        if (m_attributes.data()[i].name.equals(u"href")) {
            // A button always makes its link, even with an empty href.
            m_links.add(StringPair{String(), attribute(u"href")});
            m_run.linkIndex = m_links.count() - 1;
            break;
        }
    }
    if (!atEnd()) ++m_pos;  // the ">" after the attributes
    m_run.start = m_text.length();
    while (!atEnd() && current() != u'<') {
        if (current() == u'&') {
            appendEntity();
        } else {
            m_text.append(current());
            ++m_pos;
        }
    }
    m_run.end = m_text.length();
    closeRun();
    // The button look ends with its run. The link ends too, so text after a button has none, even
    // inside an outer link.
    m_run.style = keptStyle;
    m_run.focusStyle = keptFocusStyle;
    m_run.linkIndex = -1;
}

void MarkupParser::openColour() {
    readAttributes();
    for (int32_t i = 0; i < m_attributes.count(); ++i) {
        const StringPair& pair = m_attributes.data()[i];
        if (pair.name.equals(u"f")) {
            // The one-letter names are tested before the value is read as hexadecimal. The
            // constants are in stored order, so 0xFF0000 is blue.
            ColorRef colour;
            if (pair.value.equals(u"g")) {
                colour = 0xC0C0C0;
            } else if (pair.value.equals(u"s") || pair.value.equals(u"n")) {
                colour = 0xA0A0A0;
            } else if (pair.value.equals(u"l")) {
                colour = 0xFF0000;
            } else {
                colour = readAttributeColour(pair.value);
            }
            m_run.style.font.setColour(colour);
        } else if (pair.name.equals(u"b")) {
            if (pair.value.equals(u"transparent")) {
                m_run.style.backgroundKind = Style::BackgroundNone;
            } else {
                m_run.style.backgroundKind = Style::BackgroundSolid;
                m_run.style.backgroundColour = readAttributeColour(pair.value);
            }
        }
    }
}

void MarkupParser::openImage() {
    closeRun();
    startEmptyRun(RunImage);
    readAttributes();
    String name;
    // -1 means that no tile was asked for; an "o" attribute without digits gives tile 0.
    int32_t tile = -1;
    int32_t align = AlignCentre;
    for (int32_t i = 0; i < m_attributes.count(); ++i) {
        const StringPair& pair = m_attributes.data()[i];
        if (pair.name.equals(u"src") || pair.name.equals(u"s")) {
            // One leading slash is dropped, so "/a.png" and "a.png" name the same picture.
            name = pair.value.charAt(0) == u'/' && !pair.value.isEmpty()
                       ? pair.value.substringFrom(1)
                       : pair.value;
        } else if (pair.name.equals(u"o")) {
            tile = readDecimal(pair.value, MaxTileIndex);
        } else if (pair.name.equals(u"align")) {
            align = pair.value.equals(u"left")    ? AlignLeft
                    : pair.value.equals(u"right") ? AlignRight
                                                  : AlignCentre;
        }
    }
    const int32_t alignment = m_run.alignment;
    if (name.isEmpty()) {
        // Nothing to show; the run still takes its place (and its link) in the text.
    } else {
        m_run.image = pictureFor(name, tile);
        // The align attribute counts only for a remote picture without a tile, and only for this
        // run; the alignment of the surrounding text is put back below.
        if (tile < 0 && m_run.image.isRemote()) m_run.alignment = align;
    }
    closeRun();
    m_run.alignment = alignment;
}

ImageHolder MarkupParser::pictureFor(const String& name, int32_t tile) {
    // Outside markup may repeat one tag thousands of times: each name and tile is decoded once.
    StringBuffer key;
    // The tile stands first because a number holds no slash: the first "/" ends it, whatever the
    // name contains, so two different pairs cannot share a key.
    key.append(tile);
    key.append(u'/');
    key.append(name);
    const String keyText = key.toString();
    const int index = m_pictureKeys.indexOf(keyText);
    if (index >= 0) return m_pictures.get(index);
    // Past the limit a new picture stays empty, while those already met are still found above.
    if (m_pictureKeys.count() >= MaxPictures) return ImageHolder();
    ImageHolder picture = tile >= 0 ? ImageHolder(name, tile) : ImageCache::instance().imageFor(name, -1);
    // The two lists are matched by index, so a key and its picture must be added together.
    m_pictureKeys.add(keyText);
    m_pictures.add(picture);
    return picture;
}

void MarkupParser::openSpan() {
    closeRun();
    // A second push besides the one in parseTag, undone at the end of this method: the span's
    // colours belong to the start marker alone, and the text inside keeps the surrounding style.
    // The end tag pops the other level.
    pushStyles();
    // Set before the attributes are read, so that a class, a style or "b" can still make the span
    // transparent.
    m_run.style.backgroundKind = Style::BackgroundSolid;
    readAttributes();
    for (int32_t i = 0; i < m_attributes.count(); ++i) {
        const StringPair& pair = m_attributes.data()[i];
        if (pair.name.equals(u"b")) {
            if (pair.value.equals(u"transparent")) {
                m_run.style.backgroundKind = Style::BackgroundNone;
            } else {
                m_run.style.backgroundKind = Style::BackgroundSolid;
                m_run.style.backgroundColour = readAttributeColour(pair.value);
            }
        } else if (pair.name.equals(u"f")) {
            m_run.style.font.setColour(readAttributeColour(pair.value));
        }
    }
    startEmptyRun(RunSpanStart);
    closeRun();
    popStyles();
}

// Takes "name: value" pieces separated by ";" and applies the three known names in order, so a
// later piece overrides an earlier one; other names are passed over. "background: red;padding: 4"
// sets a solid red background, then a padding of 4.
void MarkupParser::applyDeclarations(const String& declarations, Style& style) {
    const char16_t* chars = declarations.text();
    const int32_t count = declarations.length();
    int32_t pos = 0;
    while (pos < count) {
        int32_t pieceEnd = pos;
        while (pieceEnd < count && chars[pieceEnd] != u';') ++pieceEnd;
        if (pieceEnd == pos) break;  // the first empty piece ends the list
        int32_t colon = pos;
        while (colon < pieceEnd && chars[colon] != u':') ++colon;
        int32_t nameEnd = colon;
        // Trailing spaces leave the name; a leading one stays part of it.
        while (nameEnd > pos && chars[nameEnd - 1] == u' ') --nameEnd;
        // In a piece without a colon the search stops at its end; the limit then gives an empty
        // value instead of a start beyond the piece.
        const int32_t valueStart = std::min(colon + 1, pieceEnd);
        if (wordEquals(chars, pos, nameEnd, u"background")) {
            applyBackground(chars, valueStart, pieceEnd, style);
        } else if (wordEquals(chars, pos, nameEnd, u"border")) {
            applyBorder(chars, valueStart, pieceEnd, style);
        } else if (wordEquals(chars, pos, nameEnd, u"padding")) {
            applyPadding(chars, valueStart, pieceEnd, style);
        }
        pos = pieceEnd + 1;
    }
}

// Adds to the three outputs without clearing them. Run positions and link indexes count from the
// start of the whole buffer and array, so several texts can be parsed into the same ones.
void parseMarkup(const String& markup, TextRunArray& runs, StringPairArray& links,
                 StringBuffer& text, const Style& baseStyle) {
    MarkupParser parser(markup, runs, links, text, baseStyle);
    parser.parse();
}
