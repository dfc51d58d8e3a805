#pragma once
// One field of a Form: its kind, caption and initial value, and the value read back when the
// user confirms. The form that shows it keeps the item's controls and place here while the
// dialog is up.
#include <cstdint>
#include <memory>

#include "platform/core/LabeledValue.h"
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Vector.h"

class Callback;
class FormControl;
class WrappedText;

enum class FormItemType : int32_t {
    CheckBox = 0,
    Choice = 1,
    StaticText = 2,         // a bold caption
    ReadOnlyText = 3,       // a caption in the normal font
    Text = 4,
    Password = 5,
    ReadOnlyMultiLine = 6,
    Number = 7,
};

class FormItem {
public:
    FormItem(FormItemType type, const String& label);
    virtual ~FormItem();
    FormItem(const FormItem&) = delete;
    FormItem& operator=(const FormItem&) = delete;

    // Choices only: the option's value is its index, or the given value.
    void addOption(const String& text);
    void addOption(const String& text, int32_t value);
    // Choices only: every option goes and option 0 is selected.
    void clearOptions();
    // Choices only: an index outside the options selects option 0.
    void setSelectedIndex(int32_t index);
    // Choices only: the first option with the value, else option 0.
    void selectByValue(int32_t value);
    // Empty and 0 for anything but a choice with options.
    String selectedText() const;
    int32_t selectedValue() const;
    // The captions and text fields (static text to read-only multi-line): replaces the text to
    // show; Form::refreshItem then shows it.
    void setText(const String& text);

    FormItemType type() const { return m_type; }
    bool isChoice() const { return m_type == FormItemType::Choice; }
    // The kinds shown in an edit field.
    bool isEdit() const {
        return m_type == FormItemType::Text || m_type == FormItemType::Password ||
               m_type == FormItemType::ReadOnlyMultiLine || m_type == FormItemType::Number;
    }
    const String& label() const { return m_label; }
    const LabeledValueVector* options() const { return m_options.get(); }
    int32_t optionCount() const { return m_options ? m_options->count() : 0; }
    const StringBuffer* shownText() const { return m_shownText.get(); }
    const StringBuffer* currentText() const { return m_currentText.get(); }
    void setCurrentText(const String& text);

    bool initialState = false;
    int32_t number = 0;
    int32_t maxLength = 0;  // 0: no limit and no counter
    bool currentState = false;
    int32_t selectedIndex = 0;
    Callback* changeCallback = nullptr;  // not owned

    // Kept by the form that shows the item; owned by its dialog.
    FormControl* control = nullptr;
    WrappedText* labelControl = nullptr;
    int32_t top = 0;
    int32_t y = 0;

private:
    friend class Form;

    FormItemType m_type;
    String m_label;
    std::unique_ptr<StringBuffer> m_shownText;
    std::unique_ptr<LabeledValueVector> m_options;
    std::unique_ptr<StringBuffer> m_currentText;
};
