#pragma once
// One control of a drawn form: a check box with its caption, a choice that steps through its
// options (left and right, or a tap on either half), or an edit field (multi-line, password,
// digits only or read-only) with a caret and an optional length limit. NativeForm makes one per
// item, feeds it keys and taps, and reads its value back.
#include <cstdint>
#include <vector>

#include "platform/core/LabeledValue.h"
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Vector.h"
#include "platform/graphics/FontSpec.h"
#include "ui/toolkit/StyledElement.h"

class FormControl : public StyledElement {
public:
    enum Kind : int32_t { CheckBox, Choice, Edit };
    // Edit flags.
    static constexpr int32_t MultiLine = 1;
    static constexpr int32_t Password = 2;
    static constexpr int32_t DigitsOnly = 4;
    static constexpr int32_t ReadOnly = 8;
    // The fixed height of a choice.
    static constexpr int32_t ChoiceHeight = 20;

    FormControl(Kind kind, const FontSpec& font);
    ~FormControl() override = default;

    Kind kind() const { return m_kind; }
    void setHasFocus(bool focus) { m_hasFocus = focus; }
    bool hasFocus() const { return m_hasFocus; }

    // Check box.
    void setCaption(const String& caption) { m_caption = caption; }
    const String& caption() const { return m_caption; }
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }

    // Choice. An index outside the options shows option 0.
    void setOptions(const LabeledValueVector* options);
    void setSelection(int32_t index);
    int32_t selection() const { return m_selection; }
    int32_t optionCount() const { return m_options.count(); }
    // Moves one option back (negative) or on; false at either end.
    bool step(int32_t direction);

    // Edit field.
    void setEditFlags(int32_t flags) { m_flags = flags; }
    bool hasFlag(int32_t flag) const { return (m_flags & flag) != 0; }
    bool isEditable() const { return m_kind == Edit && !hasFlag(ReadOnly); }
    // 0: no limit.
    void setMaxLength(int32_t maxLength) { m_maxLength = maxLength; }
    // Puts the caret at the end; a limit cuts nothing that was given.
    void setText(const String& text);
    String text() const { return m_text.toString(); }
    int32_t length() const { return m_text.length(); }
    int32_t caret() const { return m_caret; }
    // False when the field refuses it: read-only, full, or not a digit in a digits-only field.
    bool insert(char16_t ch);
    // Deletes the character before the caret; false when there is none.
    bool deleteBack();
    void moveCaret(int32_t step);
    void caretHome() { m_caret = 0; }
    void caretEnd() { m_caret = m_text.length(); }

    // The edit context menu's actions. Undo swaps the text with the one before the last change;
    // cut, copy and clear act on the selection; paste replaces it with the clipboard's text as
    // far as the field takes it. False when nothing changed.
    bool undo();
    bool cut();
    bool copy();
    bool paste();
    bool clear();
    void selectAll();
    bool hasSelection() const { return m_selectionEnd > m_selectionStart; }
    int32_t selectionStart() const { return m_selectionStart; }
    int32_t selectionEnd() const { return m_selectionEnd; }
    // The text cut or copied from any field, for the whole run. UI thread only.
    static String& clipboard();

    // Check box: toggles; choice: steps back on the left half and on elsewhere; edit: the
    // caret goes to the end. Local coordinates; true when the value changed.
    bool tap(int32_t x, int32_t y);

    // Works from the width given: the height follows the caption or the text.
    void layout(Graphics& g) override;
    void paint(Graphics& g) override;

    // The side of the check box's square: the widest character of the font.
    static int32_t boxSize(Graphics& g, const FontSpec& font);

private:
    // Start of every line of the shown text at the field's inner width.
    std::vector<int32_t> lineStarts(Graphics& g, int32_t width) const;
    String shownText() const;
    void paintCheckBox(Graphics& g);
    void paintChoice(Graphics& g);
    void paintEdit(Graphics& g);
    // Remembers the text for undo before a change.
    void keepForUndo();
    void deleteSelection();
    void dropSelection() { m_selectionStart = m_selectionEnd = 0; }

    Kind m_kind;
    FontSpec m_font;
    bool m_hasFocus = false;
    String m_caption;
    bool m_checked = false;
    LabeledValueVector m_options;
    int32_t m_selection = 0;
    int32_t m_flags = 0;
    int32_t m_maxLength = 0;
    StringBuffer m_text;
    int32_t m_caret = 0;
    int32_t m_selectionStart = 0;
    int32_t m_selectionEnd = 0;
    StringBuffer m_undoText;
    int32_t m_undoCaret = 0;
    bool m_canUndo = false;
};
