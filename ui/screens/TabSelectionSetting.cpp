/*
 * Converts between the setting's text and a list of names with flags. Reading splits at the commas
 * first and decodes each name afterwards, so an escaped comma cannot break an item apart; writing
 * encodes each name before it is joined.
 */
#include "ui/screens/TabSelectionSetting.h"

#include "platform/core/StringBuffer.h"
#include "platform/core/Vector.h"

std::vector<TabSelectionSetting::Item> TabSelectionSetting::parse(const String& text) {
    std::vector<Item> items;
    const StringVector parts = text.split(u',');
    for (int i = 0; i < parts.count(); ++i) {
        const String part = parts.get(i);
        // The last colon is the separator: "World: Asia:true" gives the name "World: Asia".
        const int colon = part.lastIndexOf(u':');
        if (colon < 0) continue;
        // Any flag other than exactly "true" reads as hidden.
        items.push_back(Item{decodeName(part.substring(0, colon)), part.substringFrom(colon + 1).equals(u"true")});
    }
    return items;
}

String TabSelectionSetting::write(const std::vector<Item>& items) {
    StringBuffer text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text.append(u',');
        text.append(encodeName(items[i].name));
        text.append(items[i].shown ? u":true" : u":false");
    }
    return text.toString();
}

String TabSelectionSetting::encodeName(const String& name) {
    StringBuffer out;
    for (int i = 0; i < name.length(); ++i) {
        const char16_t c = name.charAt(i);
        // The percent sign needs its own escape, or a name that really contains "%2C" would come
        // back with a comma.
        if (c == u'%') {
            out.append(u"%25");
        } else if (c == u',') {
            out.append(u"%2C");
        } else {
            out.append(c);
        }
    }
    return out.toString();
}

String TabSelectionSetting::decodeName(const String& stored) {
    StringBuffer out;
    for (int i = 0; i < stored.length(); ++i) {
        const char16_t c = stored.charAt(i);
        if (c == u'%' && i + 2 < stored.length() && stored.charAt(i + 1) == u'2') {
            const char16_t d = stored.charAt(i + 2);
            if (d == u'5') {
                out.append(u'%');
                // Together with the loop's step this passes the whole escape, and the result is
                // not decoded again: "%252C" becomes "%2C", not a comma.
                i += 2;
                continue;
            }
            if (d == u'C') {
                out.append(u',');
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    return out.toString();
}
