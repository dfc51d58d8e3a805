/*
 * Builds the list of items and reads their values back by index. The add methods create an item,
 * fill it and hand it to addItem, whose returned index is the caller's key for itemValue later.
 * The form owns the items from then on.
 */
#include "ui/toolkit/Form.h"

#include "platform/core/Callback.h"

Form::Form(const String& title, int32_t menuId, Callback* done, Callback* cancel)
    : m_title(title), m_menuId(menuId), m_done(done), m_cancel(cancel), m_items(4) {}

Form::~Form() {
    // The items are deleted one by one here; the callbacks go with their unique_ptr members.
    for (int i = 0; i < m_items.count(); ++i) delete item(i);
}

String Form::labelFor(FormItemType type, int32_t labelId) {
    String label(labelId, true);
    if (!label.isEmpty() && type != FormItemType::CheckBox && type != FormItemType::StaticText &&
        type != FormItemType::ReadOnlyText) {
        label = label + u":";
    }
    return label;
}

int32_t Form::addItem(FormItem* item) {
    // item() casts every entry back to FormItem, so nothing else may be put into m_items.
    m_items.add(item);
    return m_items.count() - 1;
}

int32_t Form::addCheckBox(int32_t labelId, bool state) {
    auto* item = new FormItem(FormItemType::CheckBox, labelFor(FormItemType::CheckBox, labelId));
    item->initialState = state;
    item->currentState = state;
    return addItem(item);
}

int32_t Form::addNumber(int32_t labelId, int32_t value) {
    auto* item = new FormItem(FormItemType::Number, labelFor(FormItemType::Number, labelId));
    item->number = value;
    StringBuffer decimal;
    decimal.append(value);
    item->setCurrentText(decimal.toString());
    return addItem(item);
}

int32_t Form::addText(FormItemType type, int32_t labelId, const String* initialText,
                      int32_t maxLength) {
    return addText(type, labelFor(type, labelId), initialText, maxLength);
}

int32_t Form::addText(FormItemType type, const String& label, const String* initialText,
                      int32_t maxLength) {
    auto* item = new FormItem(type, label);
    // Zero and negative limits are both stored as 0. The initial text is not cut to the limit.
    item->maxLength = maxLength > 0 ? maxLength : 0;
    if (initialText) {
        // Two separate copies, so that changing the current text leaves the shown one as it was.
        item->m_shownText = std::make_unique<StringBuffer>(*initialText);
        item->m_currentText = std::make_unique<StringBuffer>(*initialText);
    }
    return addItem(item);
}

int32_t Form::addChoice(int32_t labelId) {
    return addItem(new FormItem(FormItemType::Choice, labelFor(FormItemType::Choice, labelId)));
}

FormItemValue Form::itemValue(int32_t index) const {
    FormItemValue value;
    // An index outside the list yields the default value: state 0, selectedIndex 0 and an empty
    // text.
    if (const FormItem* it = item(index)) {
        value.state = it->currentState ? 1 : 0;
        value.selectedIndex = it->selectedIndex;
        if (it->currentText()) value.text = it->currentText()->toString();
    }
    return value;
}
