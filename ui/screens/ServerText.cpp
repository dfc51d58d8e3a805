#include "ui/screens/ServerText.h"

#include <vector>

namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// A character that can start a tag name: what the markup reads as a tag after "<".
bool startsName(char16_t c) { return c != u'<' && c != u'>' && c != u'&' && c != u'/' && !isBlank(c); }

// The tags, attribute value and open elements the markup is left in at its end, read the way
// the page's markup reader reads it, and closed in that order so that nothing the page writes
// after it becomes part of it.
void closeOff(StringBuffer& out, const char16_t* chars, int count) {
    enum State { Text, Tag, Quote };
    State state = Text;
    bool closing = false;
    bool slash = false;
    std::vector<String> open;
    String name;
    for (int i = 0; i < count; ++i) {
        const char16_t c = chars[i];
        if (state == Text) {
            if (c != u'<') {
                continue;
            }
            int at = i + 1;
            while (at < count && isBlank(chars[at])) {
                ++at;
            }
            if (at >= count) {
                // "<" and blanks at the very end: the reader makes nothing of them.
                break;
            }
            closing = chars[at] == u'/';
            if (closing) {
                ++at;
            } else if (!startsName(chars[at])) {
                continue;
            }
            const int nameStart = at;
            while (at < count && startsName(chars[at])) {
                ++at;
            }
            name = String::fromChars(chars + nameStart, at - nameStart);
            slash = false;
            state = Tag;
            i = at - 1;
        } else if (state == Tag) {
            if (c == u'=' && i + 1 < count && chars[i + 1] == u'"') {
                state = Quote;
                ++i;
            } else if (c == u'/') {
                slash = true;
            } else if (c == u'>') {
                state = Text;
                if (closing) {
                    if (!open.empty()) {
                        open.pop_back();
                    }
                } else if (!slash && !name.equals(u"br") && !name.startsWith(u"b2") && !name.startsWith(u"b4") &&
                           !name.startsWith(u"b8")) {
                    open.push_back(name);
                }
            }
        } else if (c == u'"') {
            state = Tag;
        }
    }
    if (state == Quote) {
        out.append(u'"');
    }
    if (state != Text) {
        // A tag cut before its end is ended empty, so it opens nothing.
        out.append(closing ? u">" : u"/>");
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        out.append(u"</");
        out.append(*it);
        out.append(u'>');
    }
}

}  // namespace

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
    closeOff(out, chars, count);
}

bool ServerText::isPictureName(const String& name) { return name.indexOf(u'"') < 0; }
