/*
 * Stores one field's settings and values. The option list exists for choices only, so on other
 * types the option methods change nothing and return empty or 0. The text buffers are created at
 * the first set, and null means no text was ever given.
 */
#include "ui/toolkit/FormItem.h"

FormItem::FormItem(FormItemType type, const String& label) : m_type(type), m_label(label) {
    if (type == FormItemType::Choice) m_options = std::make_unique<LabeledValueVector>(4);
}

FormItem::~FormItem() = default;

void FormItem::addOption(const String& text) {
    // The count before adding becomes the value, so the third option gets 2.
    if (m_options) addOption(text, m_options->count());
}

void FormItem::addOption(const String& text, int32_t value) {
    if (m_options) m_options->add(LabeledValue{text, value});
}

void FormItem::clearOptions() {
    if (!m_options) return;
    m_options->clear();
    selectedIndex = 0;
}

void FormItem::setSelectedIndex(int32_t index) {
    if (!m_options) return;
    selectedIndex = index >= 0 && index < m_options->count() ? index : 0;
}

void FormItem::selectByValue(int32_t value) {
    if (!m_options) return;
    for (int i = 0; i < m_options->count(); ++i) {
        if (m_options->get(i).value == value) {
            selectedIndex = i;
            return;
        }
    }
    selectedIndex = 0;
}

String FormItem::selectedText() const {
    // Checked again here because selectedIndex is a public field, and because index 0 is itself
    // out of range in an empty list.
    if (!m_options || selectedIndex < 0 || selectedIndex >= m_options->count()) return String();
    return m_options->get(selectedIndex).text;
}

int32_t FormItem::selectedValue() const {
    if (!m_options || selectedIndex < 0 || selectedIndex >= m_options->count()) return 0;
    return m_options->get(selectedIndex).value;
}

void FormItem::setText(const String& text) {
    // Compares enum numbers: 2 to 6 pass, while CheckBox (0), Choice (1) and Number (7) are
    // ignored.
    const auto kind = static_cast<int32_t>(m_type);
    if (kind < static_cast<int32_t>(FormItemType::StaticText) ||
        kind > static_cast<int32_t>(FormItemType::ReadOnlyMultiLine)) {
        return;
    }
    if (m_shownText) {
        m_shownText->set(text);
    } else {
        m_shownText = std::make_unique<StringBuffer>(text);
    }
}

void FormItem::setCurrentText(const String& text) {
    if (m_currentText) {
        m_currentText->set(text);
    } else {
        m_currentText = std::make_unique<StringBuffer>(text);
    }
}
