#pragma once
// Texts from the server placed into the pages the screens compose. Titles, authors and logo
// captions are plain text and are written so that none of their characters reads as markup;
// picture addresses go into attribute values and must not end them;
// bodies and ad texts are markup, but their links may not name the page's own in-page actions
// ("b:send", "b:save" and the like), which only the page's own buttons may run.
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"

class ServerText {
public:
    // "<" and "&" written as entities; everything else as it stands.
    static void appendPlain(StringBuffer& out, const String& text);
    // The markup unchanged, except that an href or button target beginning "b:" is turned into
    // one that names no action and no scheme, so choosing it opens nothing, and that it is closed
    // off at its end: an open attribute value, a tag cut before its ">" and the elements left
    // open are closed, so nothing the page writes after it becomes part of it.
    static void appendMarkup(StringBuffer& out, const String& markup);
    // Whether a server's picture address can stand as an attribute value of the markup: values
    // run to the next '"', so an address holding one would end early and the rest of it would be
    // read as markup. Pages leave such a picture out.
    static bool isPictureName(const String& name);
};
