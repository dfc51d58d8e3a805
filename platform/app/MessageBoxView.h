#pragma once
// The drawn modal message box of the window backends that have no box of their own: a title, the
// text wrapped to the screen's width and one to three buttons (OK; OK and Cancel; Yes and No;
// Yes, No and Cancel). The frame lays it out over the current frame, paints it and maps keys and
// taps to its answers (1 OK, 2 Cancel, 6 Yes, 7 No).
#include "platform/core/String.h"
#include "platform/graphics/Rect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Graphics;

class MessageBoxView {
public:
    MessageBoxView(const String& text, const String& title, uint32_t flags);

    int buttonCount() const { return static_cast<int>(m_answers.size()); }
    int32_t answerOf(int button) const { return m_answers[static_cast<size_t>(button)]; }
    // The answer of Back or the close button: Cancel when there is one, else No, else OK.
    int32_t dismissAnswer() const;

    int focus() const { return m_focus; }
    void moveFocus(int step);

    void layout(Graphics& graphics, int32_t screenWidth, int32_t screenHeight);
    void paint(Graphics& graphics) const;
    Rect bounds() const { return m_box; }
    // The button under a point, -1 for none.
    int buttonAt(int32_t x, int32_t y) const;

    // Greedy word wrap of one text to a width (words longer than the width are cut).
    static std::vector<String> wrap(Graphics& graphics, const String& text, int32_t width);

private:
    String m_text;
    String m_title;
    std::vector<int32_t> m_answers;
    std::vector<String> m_labels;
    std::vector<String> m_lines;
    std::vector<Rect> m_buttons;
    Rect m_box;
    int32_t m_lineHeight = 0;
    int m_focus = 0;
};
