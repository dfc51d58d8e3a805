/*
 * Turns a flag word into a row of buttons, wraps the text, computes all rectangles and then draws
 * them. The constructor fixes answers, labels and their order; layout then derives the lines, the
 * box and the button rectangles, which paint and buttonAt only read. Layout therefore has to run
 * before either of them, and again when the screen size changes. Answers, labels and rectangles
 * are parallel lists, so one index, including the focus, means the same button in each.
 */
#include "platform/app/MessageBoxView.h"

#include "platform/app/AppMessage.h"
#include "platform/core/Vector.h"
#include "platform/graphics/FontSpec.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>

namespace {

constexpr ColorRef BoxBackground = 0xFFFFFF;
constexpr ColorRef BoxBorder = 0x303030;
constexpr ColorRef TitleBackground = 0x8A4A10;  // 0x00BBGGRR: a dark blue
constexpr ColorRef TitleText = 0xFFFFFF;
constexpr ColorRef BodyText = 0x000000;
constexpr ColorRef ButtonFace = 0xE0E0E0;
constexpr ColorRef FocusFace = 0xE8C8A0;
// Used both outside the box, as its side margin, and inside it around the text and between the
// buttons.
constexpr int32_t Padding = 6;
constexpr int32_t ButtonHeight = 22;

// Resource labels of the buttons.
constexpr int32_t LabelOk = 2064;
constexpr int32_t LabelCancel = 2046;
constexpr int32_t LabelYes = 2034;
constexpr int32_t LabelNo = 2035;

}  // namespace

MessageBoxView::MessageBoxView(const String& text, const String& title, uint32_t flags)
    : m_text(text), m_title(title) {
    // Only the low four bits choose the button set; the higher bits are ignored, and a value
    // without a case gets the single OK button, so there is always at least one button to divide
    // by in moveFocus and layout.
    switch (flags & 0xF) {
    case AppMessage::BoxOkCancel:
        m_answers = {AppMessage::AnswerOk, AppMessage::AnswerCancel};
        m_labels = {String(LabelOk, true), String(LabelCancel, true)};
        break;
    case AppMessage::BoxYesNoCancel:
        m_answers = {AppMessage::AnswerYes, AppMessage::AnswerNo, AppMessage::AnswerCancel};
        m_labels = {String(LabelYes, true), String(LabelNo, true), String(LabelCancel, true)};
        break;
    case AppMessage::BoxYesNo:
        m_answers = {AppMessage::AnswerYes, AppMessage::AnswerNo};
        m_labels = {String(LabelYes, true), String(LabelNo, true)};
        break;
    default:
        m_answers = {AppMessage::AnswerOk};
        m_labels = {String(LabelOk, true)};
        break;
    }
}

int32_t MessageBoxView::dismissAnswer() const {
    // The order matters when both are present: a Yes, No and Cancel box gives 2, not 7.
    for (int32_t wanted : {AppMessage::AnswerCancel, AppMessage::AnswerNo}) {
        if (std::find(m_answers.begin(), m_answers.end(), wanted) != m_answers.end()) {
            return wanted;
        }
    }
    return AppMessage::AnswerOk;
}

void MessageBoxView::moveFocus(int step) {
    int n = buttonCount();
    // Adding n before the second remainder keeps the index in range for negative steps, since %
    // keeps the sign in C++: with three buttons, focus 0 and step -1 give -1, then 2, the last
    // button.
    m_focus = ((m_focus + step) % n + n) % n;
}

std::vector<String> MessageBoxView::wrap(Graphics& graphics, const String& text, int32_t width) {
    (void)graphics;  // measuring goes through the current surface
    FontSpec font(0, false, false, false);
    std::vector<String> lines;
    StringVector paragraphs = text.split(u'\n');
    for (int p = 0; p < paragraphs.count(); ++p) {
        String paragraph = paragraphs.get(p);
        const char16_t* chars = paragraph.text();
        int32_t length = paragraph.length();
        // An empty paragraph never enters the loop below, so its blank line is added here.
        if (length == 0) {
            lines.emplace_back();
            continue;
        }
        int32_t at = 0;
        while (at < length) {
            int32_t lineStart = at;
            // best is the end of the last word that fits and next is where the following line
            // starts, so the spaces at a break belong to neither line. With equal-width characters
            // and room for five, "ab cd ef" ends its first line at 5 and resumes at 6.
            int32_t best = lineStart;
            int32_t next = lineStart;
            while (next < length) {
                int32_t wordEnd = next;
                while (wordEnd < length && chars[wordEnd] != u' ') {
                    ++wordEnd;
                }
                if (font.spanWidth(paragraph, lineStart, wordEnd) > width) {
                    break;
                }
                best = wordEnd;
                next = wordEnd;
                while (next < length && chars[next] == u' ') {
                    ++next;
                }
            }
            if (best == lineStart) {
                // Not even one word fits: cut it where the width ends, at least one character.
                int32_t used = 0;
                int32_t fit = font.spanFitCount(paragraph, lineStart, length, width, &used);
                // Taking at least one character moves the position forward even when the width is
                // too small for any, otherwise the outer loop would not end.
                best = lineStart + std::max(fit, 1);
                next = best;
            }
            lines.push_back(paragraph.substring(lineStart, best));
            at = next;
        }
    }
    return lines;
}

void MessageBoxView::layout(Graphics& graphics, int32_t screenWidth, int32_t screenHeight) {
    FontSpec font(0, false, false, false);
    // Two extra pixels separate the lines; paint advances by this same height.
    m_lineHeight = graphics.fontHeight(font) + 2;
    int32_t width = std::max(screenWidth - 2 * Padding, 40);
    m_lines = wrap(graphics, m_text, width - 2 * Padding);
    int32_t titleHeight = m_lineHeight + 4;
    int32_t bodyHeight = static_cast<int32_t>(m_lines.size()) * m_lineHeight;
    int32_t height = titleHeight + Padding + bodyHeight + Padding + ButtonHeight + Padding;
    if (height > screenHeight) {
        // Too much text: keep the lines that fit above the buttons.
        int32_t room = screenHeight - (titleHeight + 3 * Padding + ButtonHeight);
        // With a line height of 14 and a screen height of 100, the room is 100 - (18 + 18 + 22) =
        // 42, so three lines stay and the box is exactly 100 high. Negative room keeps none.
        size_t keep = static_cast<size_t>(std::max(room / std::max(m_lineHeight, 1), 0));
        if (m_lines.size() > keep) {
            m_lines.resize(keep);
        }
        bodyHeight = static_cast<int32_t>(m_lines.size()) * m_lineHeight;
        height = titleHeight + Padding + bodyHeight + Padding + ButtonHeight + Padding;
    }
    // The top is held at 0 so that a box taller than the screen still shows its title.
    m_box = Rect((screenWidth - width) / 2, std::max((screenHeight - height) / 2, 0), width, height);
    // Layout may run repeatedly, so the old rectangles go first.
    m_buttons.clear();
    int n = buttonCount();
    // The gaps count both outer edges. For a screen width of 240 the box is 228 wide, and three
    // buttons get (228 - 24) / 3 = 68 each; a lone button is capped at 70.
    int32_t buttonWidth = std::min((width - (n + 1) * Padding) / n, 70);
    int32_t total = n * buttonWidth + (n - 1) * Padding;
    int32_t x = m_box.x + (width - total) / 2;
    int32_t y = m_box.y + height - Padding - ButtonHeight;
    for (int i = 0; i < n; ++i) {
        m_buttons.emplace_back(x, y, buttonWidth, ButtonHeight);
        x += buttonWidth + Padding;
    }
}

void MessageBoxView::paint(Graphics& graphics) const {
    constexpr int32_t AllSides =
        Graphics::SideLeft | Graphics::SideTop | Graphics::SideRight | Graphics::SideBottom;
    graphics.fillRect(m_box, BoxBackground, 255);
    Rect title(m_box.x, m_box.y, m_box.width, m_lineHeight + 4);
    graphics.fillRect(title, TitleBackground, 255);
    // Drawn after both fills, which would otherwise cover the frame.
    graphics.drawBorder(m_box, AllSides, BoxBorder, 0);
    FontSpec bold(0, true, false, false);
    bold.setColour(TitleText);
    graphics.drawString(m_title, bold, m_box.x + Padding, m_box.y + 3);
    FontSpec font(0, false, false, false);
    font.setColour(BodyText);
    int32_t y = title.y + title.height + Padding;
    for (const String& line : m_lines) {
        graphics.drawString(line, font, m_box.x + Padding, y);
        y += m_lineHeight;
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Rect& button = m_buttons[i];
        graphics.fillRect(button, static_cast<int>(i) == m_focus ? FocusFace : ButtonFace, 255);
        graphics.drawBorder(button, AllSides, BoxBorder, 0);
        int32_t textWidth = graphics.measureText(m_labels[i], font);
        graphics.drawString(m_labels[i], font, button.x + (button.width - textWidth) / 2,
                            button.y + (button.height - graphics.fontHeight(font)) / 2);
    }
}

int MessageBoxView::buttonAt(int32_t x, int32_t y) const {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Rect& b = m_buttons[i];
        // The right and bottom edges are exclusive, and a point in the gap between two buttons
        // hits neither.
        if (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
