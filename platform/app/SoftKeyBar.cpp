/*
 * Holds the two keys and the pop-up's entries as plain state that load fills, setKey edits and
 * paint only reads. Each load starts from clear, so labels and states set since the last one are
 * lost and must be set again. setKey draws nothing itself; its true result tells the caller that
 * the strip needs painting.
 */
#include "platform/app/SoftKeyBar.h"

#include "platform/graphics/FontSpec.h"
#include "platform/graphics/Graphics.h"
#include "resources/Resources.h"

namespace {

constexpr ColorRef BarColour = 0x5A3A1E;  // 0x00BBGGRR: a dark slate blue
constexpr ColorRef KeyText = 0xFFFFFF;
constexpr ColorRef GrayedText = 0x9A8A80;
constexpr int32_t Margin = 6;

String labelOf(int32_t command) { return String(command, true); }

}  // namespace

void SoftKeyBar::clear() {
    m_id = 0;
    m_left = SoftKey{};
    m_right = SoftKey{};
    m_menu.clear();
}

bool SoftKeyBar::load(int32_t barId) {
    clear();
    const resources::MenuBarEntry* entry = resources::findMenuBar(barId);
    if (entry == nullptr) {
        return false;
    }
    m_id = barId;
    m_left = SoftKey{entry->left.command, labelOf(entry->left.command),
                     entry->left.hidden ? SoftKey::Hidden : SoftKey::Enabled};
    m_right = SoftKey{entry->right.command, labelOf(entry->right.command),
                      entry->right.hidden ? SoftKey::Hidden : SoftKey::Enabled};
    for (int i = 0; i < entry->itemCount; ++i) {
        int32_t command = entry->items[i].command;
        if (command == 0) {
            m_menu.addSeparator();
        } else {
            // Added disabled, so a clean before any entry is enabled empties the menu.
            m_menu.addItem(command, labelOf(command), false);
        }
    }
    return true;
}

bool SoftKeyBar::setKey(int32_t command, const String* text, bool enabled, bool hide) {
    // The left key is tested first, so if both have the command only the left one changes.
    SoftKey* key = m_left.command == command ? &m_left : m_right.command == command ? &m_right : nullptr;
    if (key == nullptr) {
        return false;
    }
    if (text != nullptr) {
        key->label = *text;
    }
    // hide wins over enabled.
    key->state = hide ? SoftKey::Hidden : enabled ? SoftKey::Enabled : SoftKey::Grayed;
    return true;
}

void SoftKeyBar::paint(Graphics& graphics, int32_t width, int32_t height) const {
    Rect all(0, 0, width, height);
    graphics.fillVGradient(all, BarColour, 0.15);
    graphics.drawLine(0, 0, width - 1, 0, 0x202020);
    FontSpec font(0, true, false, false);
    // Centres the text: a strip of 24 with a font height of 14 gives 5.
    int32_t textY = (height - graphics.fontHeight(font)) / 2;
    for (int which = 0; which < 2; ++which) {
        const SoftKey& key = this->key(which);
        if (key.state == SoftKey::Hidden || key.label.isEmpty()) {
            continue;
        }
        font.setColour(key.state == SoftKey::Grayed ? GrayedText : KeyText);
        int32_t textWidth = graphics.measureText(key.label, font);
        // The right label ends 6 pixels from the edge: width 240 and text width 40 put it at 194.
        int32_t x = which == 0 ? Margin : width - Margin - textWidth;
        graphics.drawString(key.label, font, x, textY);
    }
}
