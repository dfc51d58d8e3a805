/*
 * Collects and edits UTF-16 text in one growing heap array until toString copies the result into a
 * String. Appending first asks ensureCapacity for room for the new characters and the closing
 * zero, then writes, raises m_length and restores the zero. m_capacity counts that zero, so while
 * there is an array m_length stays below it. A moved-from buffer has no array and both counts at
 * 0, until the next non-empty append gives it one. Growing frees the old array, so text that may
 * point into it needs a saved offset or a copy.
 */
#include "platform/core/StringBuffer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <limits>

#include "platform/core/Utf8.h"
#include "resources/Resources.h"

namespace {

constexpr int DefaultCapacity = 64;

}  // namespace

StringBuffer::StringBuffer() : StringBuffer(DefaultCapacity) {}

// At least one character is allocated, so the closing zero has a place even when the capacity
// asked for is 0 or negative.
StringBuffer::StringBuffer(int capacity)
    : m_text(new char16_t[std::max(capacity, 1)]), m_length(0), m_capacity(std::max(capacity, 1)) {
    m_text[0] = 0;
}

// The 16 spare characters hold the zero and let a few short appends pass before the first growth.
StringBuffer::StringBuffer(const char16_t* text) : StringBuffer(String::lengthOf(text) + 16) {
    append(text);
}

StringBuffer::StringBuffer(const String& text) : StringBuffer(text.length() + 16) {
    append(text);
}

// Room follows the length of the source, not its capacity. A moved-from source has length 0, so
// its null text is not read.
StringBuffer::StringBuffer(const StringBuffer& other) : StringBuffer(DefaultCapacity) {
    appendChars(other.m_text, other.m_length);
}

StringBuffer::StringBuffer(StringBuffer&& other) noexcept
    : m_text(other.m_text), m_length(other.m_length), m_capacity(other.m_capacity) {
    // The moved-from buffer stays usable: a fresh one-character buffer would need an allocation,
    // so it keeps a null text that ensureCapacity replaces on the next append.
    other.m_text = nullptr;
    other.m_length = 0;
    other.m_capacity = 0;
}

StringBuffer::~StringBuffer() {
    delete[] m_text;
}

StringBuffer& StringBuffer::operator=(const StringBuffer& other) {
    set(other);
    return *this;
}

StringBuffer& StringBuffer::operator=(StringBuffer&& other) noexcept {
    // Moving a buffer onto itself would otherwise delete its array and leave it empty.
    if (this != &other) {
        delete[] m_text;
        m_text = other.m_text;
        m_length = other.m_length;
        m_capacity = other.m_capacity;
        other.m_text = nullptr;
        other.m_length = 0;
        other.m_capacity = 0;
    }
    return *this;
}

char16_t StringBuffer::charAt(int index) const noexcept {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_length)) {
        return u'.';
    }
    return m_text[index];
}

void StringBuffer::ensureCapacity(int needed) {
    if (needed <= m_capacity) {
        return;
    }
    // needed already includes the closing zero. The extra quarter spares repeated appends a new
    // array each time: 65 gives 66 * 5 / 4 = 82. The product is taken in 64 bits and capped at the
    // int maximum.
    int64_t grown = (static_cast<int64_t>(needed) + 1) * 5 / 4;
    int size = static_cast<int>(std::min<int64_t>(grown, std::numeric_limits<int32_t>::max()));
    // Made before the old array is freed, so a failed allocation throws with the text still
    // intact.
    char16_t* buffer = new char16_t[size];
    if (m_length > 0) {
        std::memcpy(buffer, m_text, static_cast<size_t>(m_length) * sizeof(char16_t));
    }
    buffer[m_length] = 0;
    delete[] m_text;
    m_text = buffer;
    m_capacity = size;
}

void StringBuffer::appendChars(const char16_t* chars, int count) {
    if (count <= 0) {
        return;
    }
    // The characters may come from this buffer, which growing frees.
    if (m_text != nullptr && chars >= m_text && chars < m_text + m_capacity) {
        // Taken before growing, because the same offset finds the same characters in the new
        // array.
        ptrdiff_t offset = chars - m_text;
        ensureCapacity(m_length + count + 1);
        chars = m_text + offset;
    } else {
        ensureCapacity(m_length + count + 1);
    }
    std::memmove(m_text + m_length, chars, static_cast<size_t>(count) * sizeof(char16_t));
    m_length += count;
    m_text[m_length] = 0;
}

void StringBuffer::appendAscii(const char* bytes, int count) {
    if (count <= 0) {
        return;
    }
    ensureCapacity(m_length + count + 1);
    for (int i = 0; i < count; ++i) {
        m_text[m_length + i] = static_cast<unsigned char>(bytes[i]);
    }
    m_length += count;
    m_text[m_length] = 0;
}

void StringBuffer::append(char16_t ch) {
    // One place for the character and one for the zero.
    ensureCapacity(m_length + 2);
    m_text[m_length++] = ch;
    m_text[m_length] = 0;
}

void StringBuffer::append(const String& text) {
    appendChars(text.text(), text.length());
}

void StringBuffer::append(const char16_t* text) {
    appendChars(text, String::lengthOf(text));
}

void StringBuffer::append(const char* narrow, int count) {
    if (narrow == nullptr) {
        return;
    }
    // A negative count asks for the whole text up to its zero.
    if (count < 0) {
        count = static_cast<int>(std::strlen(narrow));
    }
    appendAscii(narrow, count);
}

void StringBuffer::append(int32_t value) {
    // The longest value, -2147483648, takes 11 characters and a zero.
    char digits[16];
    int n = std::snprintf(digits, sizeof digits, "%d", value);
    appendAscii(digits, n);
}

void StringBuffer::append(int64_t value) {
    // The longest value, -9223372036854775808, takes 20 characters and a zero.
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%" PRId64, value);
    appendAscii(digits, n);
}

void StringBuffer::append(double value) {
    // The largest double written without decimals has 309 digits.
    char digits[400];
    // Writes a whole number without an exponent: 1e15 becomes 1000000000000000. snprintf returns
    // the length it needed, hence the cap at what the array can hold.
    int n = std::snprintf(digits, sizeof digits, "%.0f", value);
    appendAscii(digits, std::min<int>(n, sizeof digits - 1));
}

void StringBuffer::appendResource(int resourceId) {
    const resources::StringEntry* entry = resources::findString(resourceId);
    // An id without a text adds nothing.
    if (entry != nullptr && entry->text != nullptr) {
        appendChars(entry->text, entry->length);
    }
}

// Writes the text as form data: letters, digits and . - * _ stay, a space becomes a plus, and the
// rest is turned into UTF-8 bytes, each written as a percent sign and two lower-case hex digits.
void StringBuffer::appendUrlEncoded(const String& text) {
    static const char hex[] = "0123456789abcdef";
    auto appendByte = [this](unsigned value) {
        ensureCapacity(m_length + 4);
        m_text[m_length++] = u'%';
        m_text[m_length++] = static_cast<char16_t>(hex[(value >> 4) & 0xF]);
        m_text[m_length++] = static_cast<char16_t>(hex[value & 0xF]);
        m_text[m_length] = 0;
    };
    int length = text.length();
    const char16_t* chars = text.text();
    for (int i = 0; i < length; ++i) {
        char16_t ch = chars[i];
        if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
            ch == u'.' || ch == u'-' || ch == u'*' || ch == u'_') {
            append(ch);
        } else if (ch == u' ') {
            append(u'+');
        } else if (ch < 0x80) {
            appendByte(ch);
        } else if (ch < 0x800) {
            // U+00E9 gives the bytes 0xC3 and 0xA9, written as %c3%a9.
            appendByte(0xC0 | (ch >> 6));
            appendByte(0x80 | (ch & 0x3F));
        } else if (ch >= 0xD800 && ch <= 0xDBFF && i + 1 < length && chars[i + 1] >= 0xDC00 &&
                   chars[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600, which
            // takes four bytes. The second half is then skipped so that it is not encoded again.
            uint32_t code = 0x10000 + ((uint32_t{ch} - 0xD800) << 10) + (uint32_t{chars[i + 1]} - 0xDC00);
            ++i;
            appendByte(0xF0 | (code >> 18));
            appendByte(0x80 | ((code >> 12) & 0x3F));
            appendByte(0x80 | ((code >> 6) & 0x3F));
            appendByte(0x80 | (code & 0x3F));
        } else {
            // Lone surrogates keep the three-byte form, like every other character up to U+FFFF.
            appendByte(0xE0 | (ch >> 12));
            appendByte(0x80 | ((ch >> 6) & 0x3F));
            appendByte(0x80 | (ch & 0x3F));
        }
    }
}

void StringBuffer::set(const char16_t* text) {
    if (m_text != nullptr && text >= m_text && text < m_text + m_capacity) {
        // Part of our own characters: move them to the front.
        int count = String::lengthOf(text);
        // Clearing first, as is done below for foreign text, would put a zero over the first
        // character and could cut the text before it is read.
        std::memmove(m_text, text, static_cast<size_t>(count) * sizeof(char16_t));
        m_length = count;
        m_text[m_length] = 0;
        return;
    }
    clear();
    append(text);
}

void StringBuffer::set(const String& text) {
    clear();
    append(text);
}

void StringBuffer::set(const StringBuffer& other) {
    // Clearing would wipe out the source before it is copied.
    if (&other == this) {
        return;
    }
    clear();
    appendChars(other.m_text, other.m_length);
}

void StringBuffer::insert(int index, const char16_t* text) {
    // An index equal to m_length is valid and appends.
    if (index < 0 || index > m_length) {
        return;
    }
    int count = String::lengthOf(text);
    if (count == 0) {
        return;
    }
    // Copy first: the text may point into this buffer.
    String copy = String::fromChars(text, count);
    ensureCapacity(m_length + count + 1);
    // The tail moves before the gap is filled: inserting XY at 1 in abcd shifts bcd to 3, then
    // writes positions 1 and 2.
    std::memmove(m_text + index + count, m_text + index,
                 static_cast<size_t>(m_length - index) * sizeof(char16_t));
    std::memcpy(m_text + index, copy.text(), static_cast<size_t>(count) * sizeof(char16_t));
    m_length += count;
    m_text[m_length] = 0;
}

void StringBuffer::deleteRange(int index, int count) {
    if (index < 0 || index >= m_length) {
        return;
    }
    // Compares with what is left rather than adding to index, which could overflow: deleteRange(4,
    // 10) on 6 characters removes 2.
    count = std::min(count, m_length - index);
    if (count < 1) {
        return;
    }
    std::memmove(m_text + index, m_text + index + count,
                 static_cast<size_t>(m_length - index - count) * sizeof(char16_t));
    m_length -= count;
    m_text[m_length] = 0;
}

void StringBuffer::setCharAt(int index, char16_t ch) {
    if (index >= 0 && index < m_length) {
        m_text[index] = ch;
    }
}

int StringBuffer::indexOf(const char16_t* pattern) const noexcept {
    return String::indexOfText(m_text, m_length, pattern, 0, false);
}

bool StringBuffer::isSpaceAt(int index) const noexcept {
    // Outside the text charAt gives a dot, which is not a space, so the answer is false.
    return std::iswspace(static_cast<wint_t>(charAt(index))) != 0;
}

void StringBuffer::clear() noexcept {
    // The array and its capacity are kept for the next text.
    m_length = 0;
    if (m_text != nullptr) {
        m_text[0] = 0;
    }
}

bool StringBuffer::replaceFirst(const char16_t* oldText, const char16_t* newText) {
    int at = indexOf(oldText);
    if (at < 0) {
        return false;
    }
    int oldLength = String::lengthOf(oldText);
    // Built in a separate buffer, so oldText and newText may point into this one: both are read
    // before the move frees its array. An empty oldText is found at 0, which puts newText in
    // front.
    StringBuffer rebuilt(m_length - oldLength + String::lengthOf(newText) + 16);
    rebuilt.appendChars(m_text, at);
    rebuilt.append(newText);
    rebuilt.appendChars(m_text + at + oldLength, m_length - at - oldLength);
    *this = std::move(rebuilt);
    return true;
}

void StringBuffer::decodeEntities() {
    struct Entity {
        const char16_t* name;
        int length;
        char16_t ch;
    };
    static const Entity entities[] = {
        {u"amp;", 4, u'&'}, {u"lt;", 3, u'<'}, {u"gt;", 3, u'>'}, {u"quot;", 5, u'"'}, {u"apos;", 5, u'\''},
    };
    // Decodes in place. An entity shrinks to one character, so out never passes in and no unread
    // character is overwritten.
    int out = 0;
    int in = 0;
    while (in < m_length) {
        char16_t ch = m_text[in];
        if (ch == u'&') {
            const Entity* found = nullptr;
            for (const Entity& entity : entities) {
                // The length test comes first, so an entity cut off by the end of the text is not
                // compared past it and stays as written.
                if (in + 1 + entity.length <= m_length &&
                    std::memcmp(m_text + in + 1, entity.name, entity.length * sizeof(char16_t)) == 0) {
                    found = &entity;
                    break;
                }
            }
            if (found != nullptr) {
                // The decoded character is not looked at again, so &amp;lt; becomes &lt; and not a
                // bare <.
                m_text[out++] = found->ch;
                in += 1 + found->length;
                continue;
            }
        }
        m_text[out++] = ch;
        ++in;
    }
    m_length = out;
    if (m_text != nullptr) {
        m_text[m_length] = 0;
    }
}

std::unique_ptr<char[]> StringBuffer::toNarrow(bool sizeByCapacity) const {
    size_t size = static_cast<size_t>(sizeByCapacity ? m_capacity : m_length) + 1;
    // The empty parentheses fill the array with zeros, so the text is closed wherever the loop
    // stops. Sizing by capacity leaves spare room behind it.
    std::unique_ptr<char[]> narrow(new char[size]());
    for (int i = 0; i < m_length && m_text[i] != 0 && static_cast<size_t>(i) + 1 < size; ++i) {
        // Only the low byte is kept: U+0141 becomes 0x41.
        narrow[i] = static_cast<char>(m_text[i] & 0xFF);
    }
    return narrow;
}

String StringBuffer::toString() const {
    return String::fromChars(m_text, m_length);
}

StringBuffer StringBuffer::fromUtf8(const char* bytes, int count) {
    if (bytes == nullptr || count < 0) {
        count = 0;
    }
    // One byte never gives more than one character, so the buffer always has room.
    count = std::min(count, std::numeric_limits<int32_t>::max() - 1);
    // A third more than the byte count plus 40 leaves room for later appends: 300 bytes give 440
    // characters. With the count capped one below the int maximum, the closing zero still fits.
    int64_t capacity = static_cast<int64_t>(4) * count / 3 + 40;
    StringBuffer result(static_cast<int>(std::min<int64_t>(capacity, std::numeric_limits<int32_t>::max())));
    // The decoder writes straight into the array, bypassing the append path, so the length and the
    // zero are set here.
    result.m_length = decodeUtf8(reinterpret_cast<const uint8_t*>(bytes), count, result.m_text);
    result.m_text[result.m_length] = 0;
    return result;
}
