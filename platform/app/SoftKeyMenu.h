#pragma once
// The Menu pop-up of the soft-key bar: its entries in resource order, each a command with its
// label and state, or a separator. Screens enable and retitle entries while it opens; clean then
// drops what stayed disabled and every separator left with nothing to separate. It also lays out
// and paints itself as a drawn pop-up above the bar's right key.
#include "platform/core/String.h"
#include "platform/graphics/Rect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Graphics;

struct SoftKeyMenuItem {
    int32_t command = 0;  // 0 for a separator
    String label;
    bool enabled = false;
    bool isSeparator() const { return command == 0; }
};

class SoftKeyMenu {
public:
    static constexpr int32_t RowHeight = 20;
    static constexpr int32_t SeparatorHeight = 5;

    void clear() { m_items.clear(); }
    void addItem(int32_t command, const String& label, bool enabled);
    void addSeparator();

    int count() const { return static_cast<int>(m_items.size()); }
    const SoftKeyMenuItem& at(int index) const { return m_items[static_cast<size_t>(index)]; }
    // The index of the first entry of the command, -1 when none.
    int indexOf(int32_t command) const;

    // Removes the first entry of the command; false when there is none.
    bool remove(int32_t command);
    // Sets the first entry of the command enabled or disabled and, when a text is given, its
    // label; false when there is none.
    bool setItem(int32_t command, const String* text, bool enabled);

    // Walks from the last entry to the first: a disabled entry goes, a separator that is last or
    // directly before another separator goes; a separator left first goes too.
    void clean();

    // Selectable entries are the enabled commands. -1 when there is none.
    int firstSelectable() const;
    // The next selectable entry after (step 1) or before (step -1) the index, wrapping.
    int nextSelectable(int from, int step) const;

    // The pop-up's box: right-aligned on the screen, its bottom on the client area's bottom.
    Rect layout(Graphics& graphics, int32_t screenWidth, int32_t clientHeight) const;
    void paint(Graphics& graphics, const Rect& box, int selected) const;
    // The entry under a point inside the box, -1 for none or a separator.
    int itemAt(const Rect& box, int32_t x, int32_t y) const;

private:
    std::vector<SoftKeyMenuItem> m_items;
};
