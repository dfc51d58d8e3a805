/*
 * Draws and operates three kinds of form field: a check box, a choice stepped through its options,
 * and a text edit with selection, clipboard and undo. An edit operation first checks whether it is
 * allowed, then takes the undo snapshot, then changes the text, so a refused one leaves text and
 * undo as they were. Layout derives the height from the width already set, and paint works out the
 * line breaks again by the same rules, as no lines are stored between the two.
 */
#include "ui/toolkit/FormControl.h"

#include <algorithm>

#include "platform/graphics/Graphics.h"
#include "ui/toolkit/BrandStyles.h"

namespace {

constexpr int32_t TextInset = 2;  // between an edit's border and its text

}  // namespace

FormControl::FormControl(Kind kind, const FontSpec& font) : m_kind(kind), m_font(font) {
    setFocusable(true);
}

void FormControl::setOptions(const LabeledValueVector* options) {
    m_options.clear();
    if (options) m_options.addAll(*options);
    // Checks the old index against the new list: index 5 falls back to 0 when only 3 options
    // remain.
    setSelection(m_selection);
}

void FormControl::setSelection(int32_t index) {
    // An empty list also gives 0, so an index of 0 does not prove that an option exists.
    m_selection = index >= 0 && index < m_options.count() ? index : 0;
}

// Stops at either end without wrapping round, and false tells the caller that nothing changed. A
// direction of 0 counts as forward.
bool FormControl::step(int32_t direction) {
    const int32_t next = m_selection + (direction < 0 ? -1 : 1);
    if (next < 0 || next >= m_options.count()) return false;
    m_selection = next;
    return true;
}

// Takes the text as it is, without the digit, control character or length checks of insert and
// paste. The undo snapshot belongs to the former text and is given up with it.
void FormControl::setText(const String& text) {
    m_text.set(text);
    m_caret = m_text.length();
    dropSelection();
    m_canUndo = false;
}

// All controls share this one text, so what is cut in one field can be pasted into another.
String& FormControl::clipboard() {
    static String* text = new String();  // never destroyed: lives until exit
    return *text;
}

// Has to run before the change it protects. There is one snapshot, so each call replaces the last.
void FormControl::keepForUndo() {
    m_undoText.set(m_text);
    m_undoCaret = m_caret;
    m_canUndo = true;
}

// Takes no snapshot itself; callers run keepForUndo first. The selection is a half-open range
// whose start must not lie after its end.
void FormControl::deleteSelection() {
    if (!hasSelection()) return;
    m_text.deleteRange(m_selectionStart, m_selectionEnd - m_selectionStart);
    m_caret = m_selectionStart;
    dropSelection();
}

bool FormControl::insert(char16_t ch) {
    if (!isEditable()) return false;
    if (hasFlag(DigitsOnly) && (ch < u'0' || ch > u'9')) return false;
    if (ch < u' ' && !(ch == u'\n' && hasFlag(MultiLine))) return false;
    // Counts what remains once the selection is replaced: a full field of 10 with 3 selected keeps
    // 7, so typing over the selection is still accepted.
    const int32_t kept = m_text.length() - (m_selectionEnd - m_selectionStart);
    if (m_maxLength > 0 && kept >= m_maxLength) return false;
    keepForUndo();
    deleteSelection();
    const char16_t chars[2] = {ch, 0};
    m_caret = std::clamp(m_caret, 0, m_text.length());
    m_text.insert(m_caret, chars);
    ++m_caret;
    return true;
}

bool FormControl::deleteBack() {
    if (!isEditable()) return false;
    // With a selection only the selected text goes, and clear takes the snapshot for it.
    if (hasSelection()) return clear();
    m_caret = std::clamp(m_caret, 0, m_text.length());
    // Returns before keepForUndo, so pressing at the start of the text does not overwrite the
    // earlier undo step.
    if (m_caret == 0) return false;
    keepForUndo();
    m_text.deleteRange(m_caret - 1, 1);
    --m_caret;
    return true;
}

void FormControl::moveCaret(int32_t step) {
    dropSelection();
    m_caret = std::clamp(m_caret + step, 0, m_text.length());
}

bool FormControl::undo() {
    if (!isEditable() || !m_canUndo) return false;
    // Undo again brings the change back, as a single-level undo does.
    StringBuffer text(m_text);
    const int32_t caret = m_caret;
    m_text.set(m_undoText);
    m_caret = std::clamp(m_undoCaret, 0, m_text.length());
    m_undoText.set(text);
    m_undoCaret = caret;
    dropSelection();
    return true;
}

bool FormControl::copy() {
    // A password never leaves its field.
    if (m_kind != Edit || !hasSelection() || hasFlag(Password)) return false;
    clipboard() = m_text.toString().substring(m_selectionStart, m_selectionEnd);
    return true;
}

bool FormControl::cut() {
    // The copy comes first and its refusal ends the cut, so text that did not reach the clipboard
    // is not deleted.
    if (!isEditable() || !copy()) return false;
    return clear();
}

bool FormControl::clear() {
    if (!isEditable() || !hasSelection()) return false;
    keepForUndo();
    deleteSelection();
    return true;
}

bool FormControl::paste() {
    if (!isEditable()) return false;
    const String pasted = clipboard();
    StringBuffer accepted;
    // Holds the length used so far, not the space left. With a limit of 5, digits only, 1234 with
    // 34 selected and a5678 pasted, it starts at 2, skips the a, takes 567 and stops at 5; the
    // field then reads 12567.
    int32_t room = m_text.length() - (m_selectionEnd - m_selectionStart);
    for (int i = 0; i < pasted.length(); ++i) {
        const char16_t ch = pasted.charAt(i);
        if (m_maxLength > 0 && room >= m_maxLength) break;
        if (hasFlag(DigitsOnly) && (ch < u'0' || ch > u'9')) continue;
        if (ch < u' ' && !(ch == u'\n' && hasFlag(MultiLine))) continue;
        accepted.append(ch);
        ++room;
    }
    // When no character is accepted but text is selected, the paste goes on and removes the
    // selection.
    if (accepted.length() == 0 && !hasSelection()) return false;
    keepForUndo();
    deleteSelection();
    m_caret = std::clamp(m_caret, 0, m_text.length());
    m_text.insert(m_caret, accepted.text());
    m_caret += accepted.length();
    return true;
}

void FormControl::selectAll() {
    // Tests the kind alone, as copy does, so neither depends on isEditable.
    if (m_kind != Edit) return;
    m_selectionStart = 0;
    m_selectionEnd = m_text.length();
    m_caret = m_text.length();
}

// Tells whether the tap changed the value. A choice 100 wide steps back for x up to 49 and forward
// from 50. An edit puts the caret at the end wherever it is touched, which changes no value.
bool FormControl::tap(int32_t x, int32_t) {
    switch (m_kind) {
    case CheckBox:
        m_checked = !m_checked;
        return true;
    case Choice:
        return step(x < bounds().width / 2 ? -1 : 1);
    case Edit:
        dropSelection();
        caretEnd();
        return false;
    }
    return false;
}

// Layout and paint both take the square's side from here, so the caption starts and wraps at the
// same place in both.
int32_t FormControl::boxSize(Graphics& g, const FontSpec& font) {
    return std::max<int32_t>(g.measureText(String(u"W"), font), 1);
}

// The mask has one star per character, so caret and selection indices fit the shown text as well
// as the real one.
String FormControl::shownText() const {
    if (!hasFlag(Password)) return m_text.toString();
    StringBuffer masked(m_text.length() + 1);
    for (int i = 0; i < m_text.length(); ++i) masked.append(u'*');
    return masked.toString();
}

// Returns the index at which each line begins, the first being 0. A line break belongs to the line
// it ends: ab, break, cd gives 0 and 3. A break at the very end adds an empty last line for the
// caret to stand on.
std::vector<int32_t> FormControl::lineStarts(Graphics& g, int32_t width) const {
    const String text = shownText();
    std::vector<int32_t> starts{0};
    if (!hasFlag(MultiLine)) return starts;
    int32_t start = 0;
    while (start < text.length()) {
        // The longest run from start that fits, at least one character, ended early by a line
        // break and, when it can be, after a space.
        int32_t end = start;
        while (end < text.length() && text.charAt(end) != u'\n' &&
               g.measureText(text.substring(start, end + 1), m_font) <= width) {
            ++end;
        }
        if (end < text.length() && text.charAt(end) == u'\n') {
            starts.push_back(end + 1);
            start = end + 1;
            continue;
        }
        if (end == text.length()) break;
        // A character wider than the line still takes a line of its own; without this the loop
        // would not advance.
        if (end == start) end = start + 1;
        // Breaks after the last space in the run: if five characters of aaa bbb fit, the lines
        // start at 0 and 4. A space at the very start of the run is not used as a break.
        const int32_t space = text.substring(start, end).lastIndexOf(u' ');
        if (space > 0) end = start + space + 1;
        starts.push_back(end);
        start = end;
    }
    return starts;
}

void FormControl::layout(Graphics& g) {
    const int32_t width = bounds().width;
    switch (m_kind) {
    case CheckBox: {
        // The caption wraps to the right of the square; the control is at least the square tall.
        const int32_t box = boxSize(g, m_font);
        const int32_t lineHeight = g.fontHeight(m_font);
        const int32_t textWidth = std::max(width - box - 4, 1);
        int32_t lines = 0;
        String rest = m_caption;
        while (!rest.isEmpty()) {
            // Shortens the line from its end until it fits, then goes back to just after the last
            // space if there is one. The count stays at 1 or more, so rest shrinks in each round
            // and the loop ends.
            int count = rest.length();
            while (count >= 2 && g.measureText(rest.left(count), m_font) > textWidth) --count;
            if (count < rest.length()) {
                const int space = rest.left(count).lastIndexOf(u' ');
                if (space >= 1) count = space + 1;
            }
            ++lines;
            rest = rest.substringFrom(count);
        }
        bounds().height = std::max(lines * lineHeight, box);
        break;
    }
    case Choice:
        bounds().height = ChoiceHeight;
        break;
    case Edit: {
        // Takes off a border pixel and the inset on both sides: a width of 100 leaves 94. The
        // paint code must use the same figure to get the same lines.
        const int32_t inner = std::max(width - 2 - 2 * TextInset, 1);
        const int32_t lineHeight = g.fontHeight(m_font);
        const auto lines = static_cast<int32_t>(lineStarts(g, inner).size());
        // The extra 2 are the top and bottom border; paintEdit starts its first line at 1 to
        // match.
        bounds().height = lines * lineHeight + 2;
        break;
    }
    }
}

void FormControl::paint(Graphics& g) {
    switch (m_kind) {
    case CheckBox:
        paintCheckBox(g);
        break;
    case Choice:
        paintChoice(g);
        break;
    case Edit:
        paintEdit(g);
        break;
    }
}

void FormControl::paintCheckBox(Graphics& g) {
    const int32_t box = boxSize(g, m_font);
    const Rect square(0, 0, box, box);
    g.fillRect(square, BrandColour::White, 255);
    g.drawBorder(square, Style::BorderAll, m_hasFocus ? BrandColour::Brand : BrandColour::Black, 0);
    // The mark is inset by 3 on each side, 4 pixels wide in a box of 10; a box of 6 or less has no
    // room for it.
    if (m_checked && box > 6) {
        g.fillRect(Rect(3, 3, box - 6, box - 6), BrandColour::Black, 255);
    }
    // The caption, wrapped as in layout.
    const int32_t lineHeight = g.fontHeight(m_font);
    // The text width and the break rule have to stay equal to those in layout, or the caption
    // could need more lines than the height was computed for.
    const int32_t textWidth = std::max(bounds().width - box - 4, 1);
    int32_t y = 0;
    String rest = m_caption;
    while (!rest.isEmpty()) {
        int count = rest.length();
        while (count >= 2 && g.measureText(rest.left(count), m_font) > textWidth) --count;
        if (count < rest.length()) {
            const int space = rest.left(count).lastIndexOf(u' ');
            if (space >= 1) count = space + 1;
        }
        g.drawString(rest.left(count), m_font, box + 4, y);
        y += lineHeight;
        rest = rest.substringFrom(count);
    }
    if (m_hasFocus) {
        g.drawBorder(Rect(box + 2, 0, bounds().width - box - 2, bounds().height), Style::BorderBottom,
                     BrandColour::Brand, 0);
    }
}

void FormControl::paintChoice(Graphics& g) {
    const Rect box = getLocalBounds();
    g.fillRect(box, BrandColour::White, 255);
    const ColorRef edge = m_hasFocus ? BrandColour::Brand : BrandColour::MidGrey;
    g.drawBorder(box, Style::BorderAll, edge, 0);
    if (m_hasFocus) g.drawBorder(Rect(1, 1, box.width - 2, box.height - 2), Style::BorderAll, edge, 0);
    const int32_t textTop = (box.height - g.fontHeight(m_font)) / 2;
    const String left(u"<");
    const String right(u">");
    // Serves on both sides: it places the right arrow and keeps the option's text clear of the
    // left one.
    const int32_t arrow = g.measureText(right, m_font) + 4;
    // Each arrow appears only when step can still move that way.
    if (m_selection > 0) g.drawString(left, m_font, 3, textTop);
    if (m_selection + 1 < m_options.count()) g.drawString(right, m_font, box.width - arrow, textTop);
    // The selection is 0 even for an empty list, so the range is tested before the option is read.
    if (m_selection >= 0 && m_selection < m_options.count()) {
        g.drawString(m_options.get(m_selection).text, m_font, arrow + 2, textTop);
    }
}

void FormControl::paintEdit(Graphics& g) {
    const Rect box = getLocalBounds();
    g.fillRect(box, hasFlag(ReadOnly) ? BrandColour::LightGrey : BrandColour::White, 255);
    g.drawBorder(box, Style::BorderAll, m_hasFocus ? BrandColour::Brand : BrandColour::MidGrey, 0);
    const String text = shownText();
    const int32_t inner = std::max(box.width - 2 - 2 * TextInset, 1);
    const int32_t lineHeight = g.fontHeight(m_font);
    const std::vector<int32_t> starts = lineStarts(g, inner);
    const int32_t caret = std::clamp(m_caret, 0, text.length());
    // A single line keeps the caret in view by drawing from further along.
    int32_t shift = 0;
    if (!hasFlag(MultiLine)) {
        const int32_t caretX = g.measureText(text.left(caret), m_font);
        // Puts the caret at the right edge of the text area: with 94 pixels inside and the caret
        // at 120, all is drawn 26 further left.
        if (caretX > inner) shift = caretX - inner;
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        const int32_t from = starts[i];
        int32_t to = i + 1 < starts.size() ? starts[i + 1] : text.length();
        // The line break counts as part of its line but is neither drawn nor highlighted.
        if (to > from && text.charAt(to - 1) == u'\n') --to;
        const auto top = static_cast<int32_t>(1 + i * lineHeight);
        if (hasSelection()) {
            // Cuts the selection down to this line: for a line from 4 to 8 and a selection from 2
            // to 6, the range 4 to 6 is filled. On a line outside the selection both ends meet and
            // nothing is filled. The fill comes before the text so that it lies beneath it.
            const int32_t a = std::clamp(m_selectionStart, from, to);
            const int32_t b = std::clamp(m_selectionEnd, from, to);
            if (b > a) {
                const int32_t x0 = 1 + TextInset - shift + g.measureText(text.substring(from, a), m_font);
                const int32_t x1 = 1 + TextInset - shift + g.measureText(text.substring(from, b), m_font);
                g.fillRect(Rect(x0, top, x1 - x0, lineHeight), BrandColour::LightGrey, 255);
            }
        }
        g.drawSubstring(text, from, to - from, m_font, 1 + TextInset - shift, top);
        // A caret at a wrap point belongs to the line that begins there, so it is drawn once. The
        // last line reaches one index further, to take in the caret after the final character.
        const bool caretHere =
            caret >= from && (caret < (i + 1 < starts.size() ? starts[i + 1] : text.length() + 1));
        if (m_hasFocus && isEditable() && caretHere) {
            const int32_t x = 1 + TextInset - shift + g.measureText(text.substring(from, caret), m_font);
            g.drawLine(x, top, x, top + lineHeight - 1, BrandColour::Black);
        }
    }
}
