#include "ui/screens/QuoteTitle.h"

namespace {

String trimSpaces(const String& text) { return text.trimRight(u' '); }

// Cuts t at its last space: the part after it is returned, t keeps the part before.
String cutAtLastSpace(String& t) {
    const int space = t.lastIndexOf(u' ');
    if (space < 0) return String();
    String field = t.substringFrom(space + 1);
    t = t.left(space);
    return field;
}

}  // namespace

QuoteTitle parseQuoteTitle(const String& title) {
    QuoteTitle quote;
    String t = title;
    quote.symbolExpected = t.indexOf(u"()", 0, false) < 0;
    quote.change = cutAtLastSpace(t);
    quote.price = cutAtLastSpace(t);
    if (quote.symbolExpected) {
        const int open = t.lastIndexOf(u'(');
        const int close = t.lastIndexOf(u')');
        if (open >= 0 && close >= open + 2) {
            quote.symbol = trimSpaces(t.substring(open + 1, close));
            t = t.left(open);
        }
        t = trimSpaces(t);
    } else {
        // The space before "()" goes with it; a "(" at the very start leaves the text as it is.
        const int open = t.lastIndexOf(u'(');
        if (open >= 1) t = t.left(open - 1);
    }
    quote.name = trimSpaces(t);
    return quote;
}
