// Feeds arbitrary bytes to the UTF-8 decoder, then URL-encodes what it decoded. The decoder never
// gives a lone surrogate (ill-formed bytes become U+FFFD), bytes that are well-formed UTF-8 come
// back as they were through toUtf8, and the text comes back unchanged through the URL encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/core/StringBuffer.h"
#include "platform/core/Utf8.h"

namespace {

int hexValue(char16_t ch) {
    if (ch >= u'0' && ch <= u'9') return ch - u'0';
    if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
    return -1;
}

std::string urlDecode(const StringBuffer& encoded) {
    std::string bytes;
    for (int i = 0; i < encoded.length(); ++i) {
        char16_t ch = encoded.charAt(i);
        if (ch == u'+') {
            bytes.push_back(' ');
        } else if (ch == u'%') {
            int high = hexValue(encoded.charAt(i + 1));
            int low = hexValue(encoded.charAt(i + 2));
            if (high < 0 || low < 0) std::abort();
            bytes.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (ch < 0x80) {
            bytes.push_back(static_cast<char>(ch));
        } else {
            std::abort();  // the encoding is plain ASCII
        }
    }
    return bytes;
}

bool hasLoneSurrogate(const String& text) {
    for (int i = 0; i < text.length(); ++i) {
        char16_t ch = text.charAt(i);
        if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < text.length() && text.charAt(i + 1) >= 0xDC00 &&
            text.charAt(i + 1) <= 0xDFFF) {
            ++i;
        } else if (ch >= 0xD800 && ch <= 0xDFFF) {
            return true;
        }
    }
    return false;
}

bool sameChars(const String& a, const String& b) {
    if (a.length() != b.length()) return false;
    for (int i = 0; i < a.length(); ++i) {
        if (a.charAt(i) != b.charAt(i)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int count = static_cast<int>(size);
    StringBuffer decoded = StringBuffer::fromUtf8(reinterpret_cast<const char*>(data), count);
    if (decoded.length() > count || decoded.text()[decoded.length()] != 0) std::abort();
    String text = decoded.toString();
    if (hasLoneSurrogate(text)) std::abort();
    bool replaced = false;
    for (int i = 0; i < text.length(); ++i) {
        replaced = replaced || text.charAt(i) == 0xFFFD;
    }
    std::string input(reinterpret_cast<const char*>(data), size);
    if (!replaced && toUtf8(text) != input) std::abort();

    StringBuffer encoded;
    encoded.appendUrlEncoded(text);
    if (encoded.text()[encoded.length()] != 0) std::abort();
    if (!sameChars(fromUtf8(urlDecode(encoded)), text)) std::abort();
    if (!sameChars(fromUtf8(toUtf8(text)), text)) std::abort();
    return 0;
}
