#include "ui/screens/ServerText.h"

void ServerText::appendPlain(StringBuffer& out, const String& text) {
    const char16_t* chars = text.text();
    for (int i = 0; i < text.length(); ++i) {
        if (chars[i] == u'<') {
            out.append(u"&lt;");
        } else if (chars[i] == u'&') {
            out.append(u"&amp;");
        } else {
            out.append(chars[i]);
        }
    }
}

void ServerText::appendMarkup(StringBuffer& out, const String& markup) {
    // The markup reads an attribute value only as ="...", and an action is found by its exact
    // href, so every value that starts with "b:" is the whole set of texts that could name one.
    const char16_t* chars = markup.text();
    const int count = markup.length();
    for (int i = 0; i < count; ++i) {
        out.append(chars[i]);
        if (chars[i] == u'=' && i + 3 < count && chars[i + 1] == u'"' && chars[i + 2] == u'b' &&
            chars[i + 3] == u':') {
            out.append(u"\"-");
            ++i;
        }
    }
}
