/*
 * Keeps commands and separators in one vector, edited by command and addressed by index when
 * selecting, painting or hit-testing. Indices are plain positions, so one kept from nextSelectable
 * or itemAt may be wrong after remove or clean. layout, paint and itemAt have to agree on the
 * geometry: layout sizes the box, and the other two walk down from one pixel below its top using
 * the same row heights.
 */
#include "platform/app/SoftKeyMenu.h"

#include "platform/graphics/FontSpec.h"
#include "platform/graphics/Graphics.h"

#include <algorithm>

namespace {

constexpr ColorRef MenuBackground = 0xF4F4F4;
constexpr ColorRef MenuBorder = 0x404040;
constexpr ColorRef MenuText = 0x000000;
constexpr ColorRef MenuGrayText = 0x909090;
constexpr ColorRef SelectedBackground = 0x8A4A10;  // 0x00BBGGRR: a dark blue
constexpr ColorRef SelectedText = 0xFFFFFF;
constexpr int32_t Padding = 8;

}  // namespace

void SoftKeyMenu::addItem(int32_t command, const String& label, bool enabled) {
    m_items.push_back(SoftKeyMenuItem{command, label, enabled});
}

void SoftKeyMenu::addSeparator() { m_items.push_back(SoftKeyMenuItem{}); }

int SoftKeyMenu::indexOf(int32_t command) const {
    // Separators carry command 0, so without this test a lookup of 0 would find one, and remove or
    // setItem would alter it.
    if (command == 0) {
        return -1;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].command == command) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool SoftKeyMenu::remove(int32_t command) {
    int index = indexOf(command);
    if (index < 0) {
        return false;
    }
    m_items.erase(m_items.begin() + index);
    return true;
}

bool SoftKeyMenu::setItem(int32_t command, const String* text, bool enabled) {
    int index = indexOf(command);
    if (index < 0) {
        return false;
    }
    SoftKeyMenuItem& item = m_items[static_cast<size_t>(index)];
    item.enabled = enabled;
    if (text != nullptr) {
        item.label = *text;
    }
    return true;
}

void SoftKeyMenu::clean() {
    // Going backwards, an erase doesn't shift entries still to be visited, and the neighbour after
    // i is already settled. With enabled A, separator, disabled B, separator, disabled C, the walk
    // drops C, the now last separator, B and the other separator, leaving A.
    for (int i = count() - 1; i >= 0; --i) {
        const SoftKeyMenuItem& item = m_items[static_cast<size_t>(i)];
        bool drop;
        if (item.isSeparator()) {
            drop = i == count() - 1 || m_items[static_cast<size_t>(i) + 1].isSeparator();
        } else {
            drop = !item.enabled;
        }
        if (drop) {
            m_items.erase(m_items.begin() + i);
        }
    }
    // Doubled separators are gone, so at most one can lead.
    if (!m_items.empty() && m_items.front().isSeparator()) {
        m_items.erase(m_items.begin());
    }
}

// Starting at -1 with step 1 makes entry 0 the first one tried.
int SoftKeyMenu::firstSelectable() const { return nextSelectable(-1, 1); }

int SoftKeyMenu::nextSelectable(int from, int step) const {
    int n = count();
    if (n == 0) {
        return -1;
    }
    int index = from;
    // With step 1 or -1 from a valid index, n tries end on the starting entry itself, so a sole
    // selectable entry is found again.
    for (int tries = 0; tries < n; ++tries) {
        // Adding n mends the negative remainder: with 4 entries, from 0 with step -1, -1 % 4 is -1
        // and becomes 3.
        index = ((index + step) % n + n) % n;
        const SoftKeyMenuItem& item = m_items[static_cast<size_t>(index)];
        if (!item.isSeparator() && item.enabled) {
            return index;
        }
    }
    return -1;
}

Rect SoftKeyMenu::layout(Graphics& graphics, int32_t screenWidth, int32_t clientHeight) const {
    FontSpec font(0, false, false, false);
    int32_t width = 60;
    // Two pixels for the top and bottom border; two rows and a separator then give 2 + 40 + 5 =
    // 47.
    int32_t height = 2;
    for (const SoftKeyMenuItem& item : m_items) {
        if (item.isSeparator()) {
            height += SeparatorHeight;
        } else {
            width = std::max(width, graphics.measureText(item.label, font) + 2 * Padding);
            height += RowHeight;
        }
    }
    width = std::min(width, screenWidth);
    // A menu taller than the client area is cut here, so its last rows may lie outside the box.
    height = std::min(height, clientHeight);
    return Rect(screenWidth - width, clientHeight - height, width, height);
}

void SoftKeyMenu::paint(Graphics& graphics, const Rect& box, int selected) const {
    graphics.fillRect(box, MenuBackground, 255);
    graphics.drawBorder(box, Graphics::SideLeft | Graphics::SideTop | Graphics::SideRight | Graphics::SideBottom,
                        MenuBorder, 0);
    FontSpec font(0, false, false, false);
    int32_t textHeight = graphics.fontHeight(font);
    int32_t y = box.y + 1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const SoftKeyMenuItem& item = m_items[i];
        if (item.isSeparator()) {
            graphics.drawLine(box.x + 4, y + SeparatorHeight / 2, box.x + box.width - 5, y + SeparatorHeight / 2,
                              MenuGrayText);
            y += SeparatorHeight;
            continue;
        }
        // A selected value of -1 matches no row, so nothing is highlighted.
        bool isSelected = static_cast<int>(i) == selected;
        if (isSelected) {
            graphics.fillRect(Rect(box.x + 1, y, box.width - 2, RowHeight), SelectedBackground, 255);
        }
        font.setColour(isSelected ? SelectedText : item.enabled ? MenuText : MenuGrayText);
        graphics.drawString(item.label, font, box.x + Padding, y + (RowHeight - textHeight) / 2);
        y += RowHeight;
    }
}

int SoftKeyMenu::itemAt(const Rect& box, int32_t x, int32_t y) const {
    // Tested against the box first, so rows that layout cut off can't be hit. The right and bottom
    // edges are outside.
    if (x < box.x || x >= box.x + box.width || y < box.y || y >= box.y + box.height) {
        return -1;
    }
    int32_t top = box.y + 1;
    for (size_t i = 0; i < m_items.size(); ++i) {
        int32_t height = m_items[i].isSeparator() ? SeparatorHeight : RowHeight;
        if (y >= top && y < top + height) {
            // A disabled entry's index is returned as well, so the caller has to check enabled
            // before acting on it.
            return m_items[i].isSeparator() ? -1 : static_cast<int>(i);
        }
        top += height;
    }
    return -1;
}
