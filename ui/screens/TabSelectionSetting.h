#pragma once
// The text of the tab selection setting: one item per category, "name:true" (shown) or
// "name:false" (hidden), joined by ",", in the user's order. A name may hold ":" (the flag
// follows the last one); a "," or "%" in a name is written "%2C" or "%25", and only those two
// escapes are read back, so names stored before keep reading as they were. The tab selection
// writes it; the main screen and the tab selection read it.
#include <vector>

#include "platform/core/String.h"

class TabSelectionSetting {
public:
    struct Item {
        String name;
        bool shown = false;
    };

    // The items in setting order; one without a flag names nothing and is left out.
    static std::vector<Item> parse(const String& text);
    static String write(const std::vector<Item>& items);

    static String encodeName(const String& name);
    static String decodeName(const String& stored);
};
