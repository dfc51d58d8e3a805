/*
 * Builds, shares and frees counted UTF-16 texts, and searches, cuts, parses and hashes them. A
 * text is in one of three states: the static empty text known by its address, a table text
 * borrowed in place, or a heap block with a use count. retain and release touch the count only in
 * the third state; copying takes a hold, moving hands it over. New text is made in a fresh block
 * that is filled before another String can share it. Lengths are stored, yet comparing and number
 * parsing run to the closing zero, so borrowed texts need one too.
 */
#include "platform/core/String.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <limits>
#include <new>

#include "platform/core/Vector.h"
#include "resources/Resources.h"

namespace {

// Recognised by its address: never counted, never freed.
constexpr char16_t s_emptyText[1] = {0};

using UseCount = std::atomic<int32_t>;
static_assert(sizeof(UseCount) == 4, "the use count is the 32-bit word before the characters");

// Steps back four bytes from the first character to the count. This is valid only for a block from
// allocateText: the static empty text and borrowed texts have no count in front of them.
UseCount* useCountOf(const char16_t* text) {
    return std::launder(reinterpret_cast<UseCount*>(
        const_cast<char*>(reinterpret_cast<const char*>(text)) - sizeof(UseCount)));
}

// One block: the use count (1), the characters, a zero. Returns the first character.
char16_t* allocateText(int length) {
    // The extra character is the closing zero: a length of 5 takes 4 + 6 * 2 = 16 bytes. operator
    // new throws when memory runs out, so no null check follows.
    void* block = ::operator new(sizeof(UseCount) + (static_cast<size_t>(length) + 1) * sizeof(char16_t));
    new (block) UseCount(1);
    char16_t* text = reinterpret_cast<char16_t*>(static_cast<char*>(block) + sizeof(UseCount));
    text[length] = 0;
    return text;
}

// The count lies at the start of the block, so its address is also the one that operator new
// returned and that must be deleted.
void freeText(const char16_t* text) {
    UseCount* count = useCountOf(text);
    count->~UseCount();
    ::operator delete(count);
}

bool isBlank(char16_t ch) {
    return std::iswspace(static_cast<wint_t>(ch)) != 0;
}

// Leading blanks, an optional sign, decimal digits; saturates at the limits of the type.
template <typename Int>
Int readDecimal(const char16_t* text) {
    const char16_t* p = text;
    while (*p != 0 && isBlank(*p)) {
        ++p;
    }
    bool negative = false;
    if (*p == u'-' || *p == u'+') {
        negative = *p == u'-';
        ++p;
    }
    using Limits = std::numeric_limits<Int>;
    // Accumulate towards the negative side, which has room for the largest magnitude.
    Int value = 0;
    bool overflow = false;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        Int digit = static_cast<Int>(*p - u'0');
        if (!overflow) {
            // Tested before multiplying, since signed overflow is undefined. With 32 bits and
            // value at -214748364, digit 8 gives the bound -214748364 and passes, reaching
            // -2147483648; digit 9 gives the bound -214748363 and counts as overflow.
            if (value < (Limits::min() + digit) / 10) {
                overflow = true;
            } else {
                value = value * 10 - digit;
            }
        }
    }
    if (overflow) {
        return negative ? Limits::min() : Limits::max();
    }
    if (negative) {
        return value;
    }
    // The text 2147483648 ends at the 32-bit minimum, whose negation does not fit, so it becomes
    // 2147483647. A text without digits gives 0.
    return value == Limits::min() ? Limits::max() : static_cast<Int>(-value);
}

// Stirs three words into one another with wrapping unsigned arithmetic. The order of the steps and
// the shift amounts shape the stored hash values, so they have to stay as they are.
inline void mix(uint32_t& a, uint32_t& b, uint32_t& c) {
    a -= b; a -= c; a ^= (c >> 13);
    b -= c; b -= a; b ^= (a << 8);
    c -= a; c -= b; c ^= (b >> 13);
    a -= b; a -= c; a ^= (c >> 12);
    b -= c; b -= a; b ^= (a << 16);
    c -= a; c -= b; c ^= (b >> 5);
    a -= b; a -= c; a ^= (c >> 3);
    b -= c; b -= a; b ^= (a << 10);
    c -= a; c -= b; c ^= (b >> 15);
}

}  // namespace

// Null counts as length 0, so a caller that copies only when the length is positive needs no null
// check of its own.
int String::lengthOf(const char16_t* text) noexcept {
    if (text == nullptr) {
        return 0;
    }
    const char16_t* p = text;
    while (*p != 0) {
        ++p;
    }
    return static_cast<int>(p - text);
}

char16_t String::lowerChar(char16_t ch) noexcept {
    return static_cast<char16_t>(std::towlower(static_cast<wint_t>(ch)));
}

int String::indexOfText(const char16_t* chars, int count, const char16_t* pattern, int start,
                        bool ignoreCase) noexcept {
    if (pattern == nullptr) {
        pattern = s_emptyText;
    }
    // pos may equal count so that an empty or null pattern is found even at the end: with 3
    // characters, start 9 is clamped to 3 and 3 is returned. A non-empty pattern cannot match
    // there, because the inner loop stays below count.
    for (int pos = std::clamp(start, 0, count); pos <= count; ++pos) {
        int i = 0;
        while (pattern[i] != 0 && pos + i < count) {
            char16_t a = chars[pos + i];
            char16_t b = pattern[i];
            if (ignoreCase ? lowerChar(a) != lowerChar(b) : a != b) {
                break;
            }
            ++i;
        }
        if (pattern[i] == 0) {
            return pos;
        }
    }
    return -1;
}

String::String() noexcept : m_text(s_emptyText), m_length(0), m_borrowed(0) {}

String String::fromChars(const char16_t* chars, int count) {
    String result;
    // An empty request yields the shared static text and allocates nothing, unlike the
    // constructors that copy from a text pointer, which give even an empty text its own block.
    if (count <= 0 || chars == nullptr) {
        return result;
    }
    char16_t* text = allocateText(count);
    std::memcpy(text, chars, static_cast<size_t>(count) * sizeof(char16_t));
    result.m_text = text;
    result.m_length = count;
    return result;
}

String::String(const char16_t* text) : m_borrowed(0) {
    int length = lengthOf(text);
    char16_t* copy = allocateText(length);
    if (length > 0) {
        std::memcpy(copy, text, static_cast<size_t>(length) * sizeof(char16_t));
    }
    m_text = copy;
    m_length = length;
}

String::String(const char16_t* text, int offset, int count) : m_borrowed(0) {
    offset = std::max(offset, 0);
    count = std::max(count, 0);
    // Summed in 64 bits because offset + count can exceed the int range.
    int64_t end = static_cast<int64_t>(offset) + count;
    // Bounded scan: stop at the text's zero or at the requested end, whichever comes first.
    int64_t stop = 0;
    if (text != nullptr) {
        while (stop < end && text[stop] != 0) {
            ++stop;
        }
    }
    // For "hello" with offset 2 and count 10 the scan stops at 5, so the length is 3. When the
    // offset lies beyond the zero, stop does not get past it and the text is empty.
    int length = stop > offset ? static_cast<int>(stop - offset) : 0;
    char16_t* copy = allocateText(length);
    if (length > 0) {
        std::memcpy(copy, text + offset, static_cast<size_t>(length) * sizeof(char16_t));
    }
    m_text = copy;
    m_length = length;
}

String::String(const char* narrow) : m_borrowed(0) {
    int length = narrow == nullptr ? 0 : static_cast<int>(std::strlen(narrow));
    char16_t* copy = allocateText(length);
    for (int i = 0; i < length; ++i) {
        // Goes through unsigned char so that byte 0xE9 becomes U+00E9; a signed char would be
        // extended to U+FFE9.
        copy[i] = static_cast<unsigned char>(narrow[i]);
    }
    m_text = copy;
    m_length = length;
}

String::String(int resourceId, bool borrow) : String() {
    const resources::StringEntry* entry = resources::findString(resourceId);
    if (entry == nullptr || entry->text == nullptr) {
        return;
    }
    // A borrowed text has no count, and copies of this String point into the table as well, so the
    // table text has to outlive them all.
    if (borrow) {
        m_text = entry->text;
        m_length = entry->length;
        m_borrowed = 1;
    } else {
        *this = fromChars(entry->text, entry->length);
    }
}

String::String(const char16_t* a, const char16_t* b) : String() {
    *this = concat(a, lengthOf(a), b, lengthOf(b));
}

// Explicit lengths let zeros inside either part survive. A part of length 0 is skipped, so its
// pointer may be null; the sum of the lengths must fit an int.
String String::concat(const char16_t* a, int lengthA, const char16_t* b, int lengthB) {
    String result;
    char16_t* copy = allocateText(lengthA + lengthB);
    if (lengthA > 0) {
        std::memcpy(copy, a, static_cast<size_t>(lengthA) * sizeof(char16_t));
    }
    if (lengthB > 0) {
        std::memcpy(copy + lengthA, b, static_cast<size_t>(lengthB) * sizeof(char16_t));
    }
    result.m_text = copy;
    result.m_length = lengthA + lengthB;
    return result;
}

String::String(const String& other) noexcept
    : m_text(other.m_text), m_length(other.m_length), m_borrowed(other.m_borrowed) {
    retain();
}

String::String(String&& other) noexcept
    : m_text(other.m_text), m_length(other.m_length), m_borrowed(other.m_borrowed) {
    // The hold moves over without touching the count. The source has to drop its pointer, or its
    // destructor would release a hold it no longer has.
    other.m_text = s_emptyText;
    other.m_length = 0;
    other.m_borrowed = 0;
}

String::~String() {
    release();
}

String& String::operator=(const String& other) noexcept {
    // Covers self-assignment and two Strings that already share a text: the count is right as it
    // stands.
    if (m_text == other.m_text) {
        return *this;
    }
    other.retain();
    release();
    m_text = other.m_text;
    m_length = other.m_length;
    m_borrowed = other.m_borrowed;
    return *this;
}

String& String::operator=(String&& other) noexcept {
    // On itself, the steps below would give up the text and leave this String empty.
    if (this == &other) {
        return *this;
    }
    release();
    m_text = other.m_text;
    m_length = other.m_length;
    m_borrowed = other.m_borrowed;
    other.m_text = s_emptyText;
    other.m_length = 0;
    other.m_borrowed = 0;
    return *this;
}

String& String::operator=(const char16_t* text) {
    // Copy first: the argument may point into this String's own text.
    String copy(text);
    *this = std::move(copy);
    return *this;
}

void String::clear() noexcept {
    // A String of length 0 may still own a block; it is kept until the String is reassigned or
    // destroyed.
    if (m_length == 0) {
        return;
    }
    release();
    m_text = s_emptyText;
    m_length = 0;
    m_borrowed = 0;
}

void String::retain() const noexcept {
    if (m_borrowed == 0 && m_text != s_emptyText) {
        // Relaxed order is enough here: the caller already has a hold on the block, so the count
        // cannot reach 0 meanwhile.
        useCountOf(m_text)->fetch_add(1, std::memory_order_relaxed);
    }
}

void String::release() noexcept {
    if (m_borrowed != 0 || m_text == s_emptyText) {
        return;
    }
    // The thread that brings the count to 0 frees; acq_rel orders every other holder's reads
    // before the free.
    if (useCountOf(m_text)->fetch_sub(1, std::memory_order_acq_rel) == 1) {
        freeText(m_text);
    }
}

int32_t String::useCount() const noexcept {
    if (m_borrowed != 0 || m_text == s_emptyText) {
        return 0;
    }
    return useCountOf(m_text)->load(std::memory_order_acquire);
}

char16_t String::charAt(int index) const noexcept {
    // Seen as unsigned, a negative index is huge (-1 becomes 4294967295), so one comparison
    // rejects both ends.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_length)) {
        return u'.';
    }
    return m_text[index];
}

bool String::equals(const String& other) const noexcept {
    // Copies that share a block are equal without reading a character.
    return m_text == other.m_text || equals(other.m_text);
}

bool String::equals(const char16_t* text) const noexcept {
    if (text == nullptr) {
        text = s_emptyText;
    }
    const char16_t* p = m_text;
    while (*p != 0 && *p == *text) {
        ++p;
        ++text;
    }
    // The loop ends at a difference or at this text's zero, so equal characters here mean that
    // both texts have ended together.
    return *p == *text;
}

bool String::startsWith(const char16_t* prefix) const noexcept {
    if (prefix == nullptr) {
        return true;
    }
    for (int i = 0; prefix[i] != 0; ++i) {
        if (i >= m_length || m_text[i] != prefix[i]) {
            return false;
        }
    }
    return true;
}

int String::compare(const String& other, bool ignoreCase) const noexcept {
    const char16_t* a = m_text;
    const char16_t* b = other.m_text;
    for (; *a != 0; ++a, ++b) {
        char16_t ca = ignoreCase ? lowerChar(*a) : *a;
        char16_t cb = ignoreCase ? lowerChar(*b) : *b;
        if (ca != cb) {
            return ca > cb ? 1 : -1;
        }
    }
    return 0;
}

bool String::greaterThan(const String& other) const noexcept {
    return compare(other, false) == 1;
}

int String::indexOf(char16_t ch) const noexcept {
    for (int i = 0; i < m_length; ++i) {
        if (m_text[i] == ch) {
            return i;
        }
    }
    return -1;
}

int String::lastIndexOf(char16_t ch) const noexcept {
    for (int i = m_length - 1; i >= 0; --i) {
        if (m_text[i] == ch) {
            return i;
        }
    }
    return -1;
}

int String::indexOf(const char16_t* pattern, int start, bool ignoreCase) const noexcept {
    return indexOfText(m_text, m_length, pattern, start, ignoreCase);
}

String String::left(int count) const {
    return fromChars(m_text, std::clamp(count, 0, m_length));
}

String String::right(int count) const {
    // Clamping first keeps the start inside the text: right(9) of 4 characters starts at 0 and
    // gives the whole text.
    count = std::clamp(count, 0, m_length);
    return fromChars(m_text + (m_length - count), count);
}

String String::substring(int begin, int end) const {
    begin = std::clamp(begin, 0, m_length);
    // end is held at or above begin, so a reversed range is empty rather than negative:
    // substring(4, 2) of 6 characters runs from 4 to 4.
    end = std::clamp(end, begin, m_length);
    return fromChars(m_text + begin, end - begin);
}

String String::substringFrom(int index) const {
    return substring(index, m_length);
}

String String::trimRight(char16_t ch) const {
    int end = m_length;
    while (end > 0 && m_text[end - 1] == ch) {
        --end;
    }
    // With nothing to trim, the result shares this block instead of allocating.
    if (end == m_length) {
        return *this;
    }
    return fromChars(m_text, end);
}

// The receiver's length counts, so a text that holds a U+0000 keeps what follows it.
String String::operator+(const char16_t* text) const {
    return concat(m_text, m_length, text, lengthOf(text));
}

String String::operator+(const String& other) const {
    return concat(m_text, m_length, other.m_text, other.m_length);
}

String String::toLowerCase() const {
    // Starting from a copy of *this would share the block, and the loop below would then change
    // the text of every String that holds it.
    String result = fromChars(m_text, m_length);
    char16_t* chars = const_cast<char16_t*>(result.m_text);  // our own fresh block
    for (int i = 0; i < result.m_length; ++i) {  // an empty result never gets here
        chars[i] = lowerChar(chars[i]);
    }
    return result;
}

int32_t String::toInt() const noexcept {
    return readDecimal<int32_t>(m_text);
}

int64_t String::toInt64() const noexcept {
    return readDecimal<int64_t>(m_text);
}

double String::toId() const noexcept {
    // Parsing in 64 bits gives the same blanks, sign and saturation rules as toInt64. A double is
    // exact for whole numbers up to 2^53 in size; larger ones may be rounded.
    return static_cast<double>(toInt64());
}

uint32_t String::parseHex() const noexcept {
    uint32_t value = 0;
    for (const char16_t* p = m_text; *p != 0; ++p) {
        value <<= 4;
        char16_t ch = *p;
        if (ch >= u'0' && ch <= u'9') {
            value += ch - u'0';
        } else if (ch >= u'a' && ch <= u'f') {
            value += ch - u'a' + 10;
        } else if (ch >= u'A' && ch <= u'F') {
            value += ch - u'A' + 10;
        } else {
            break;
        }
    }
    return value;
}

uint32_t String::hash() const noexcept {
    // lookup2 over 16-bit characters, each standing where the original takes one byte.
    const char16_t* k = m_text;
    uint32_t length = static_cast<uint32_t>(m_length);
    uint32_t a = 0x9E3779B9u;
    uint32_t b = 0x9E3779B9u;
    uint32_t c = 0x3FF332A3u;
    auto word = [](const char16_t* p) {
        // The shifts are those for bytes, so a character above 0xFF spills into the bits of its
        // neighbour and the sum wraps.
        return uint32_t{p[0]} + (uint32_t{p[1]} << 8) + (uint32_t{p[2]} << 16) + (uint32_t{p[3]} << 24);
    };
    // Groups of 12 are mixed in the loop: 30 characters take two rounds and leave 6 for the
    // switch.
    uint32_t left = length;
    while (left >= 12) {
        a += word(k);
        b += word(k + 4);
        c += word(k + 8);
        mix(a, b, c);
        k += 12;
        left -= 12;
    }
    c += length;
    // Cases fall through downwards: a remainder of 6 adds k[5] and k[4] to b, then k[3] to k[0] to
    // a. In c the characters start at bit 8, because the length was added at its low end.
    switch (left) {
        case 11: c += uint32_t{k[10]} << 24; [[fallthrough]];
        case 10: c += uint32_t{k[9]} << 16; [[fallthrough]];
        case 9: c += uint32_t{k[8]} << 8; [[fallthrough]];
        case 8: b += uint32_t{k[7]} << 24; [[fallthrough]];
        case 7: b += uint32_t{k[6]} << 16; [[fallthrough]];
        case 6: b += uint32_t{k[5]} << 8; [[fallthrough]];
        case 5: b += uint32_t{k[4]}; [[fallthrough]];
        case 4: a += uint32_t{k[3]} << 24; [[fallthrough]];
        case 3: a += uint32_t{k[2]} << 16; [[fallthrough]];
        case 2: a += uint32_t{k[1]} << 8; [[fallthrough]];
        case 1: a += uint32_t{k[0]}; [[fallthrough]];
        default: break;
    }
    mix(a, b, c);
    return c;
}

bool String::isEmail() const noexcept {
    int at = indexOf(u'@');
    int dot = lastIndexOf(u'.');
    return at >= 1 && dot >= at + 2 && m_length - dot - 1 >= 2;
}

StringVector String::split(char16_t separator) const {
    StringVector pieces(4);
    int start = 0;
    // Neighbouring separators give an empty piece, but one at the very end adds nothing after it:
    // "a,,b," splits into a, an empty text and b. An empty text gives no pieces.
    while (start < m_length) {
        int found = -1;
        for (int i = start; i < m_length; ++i) {
            if (m_text[i] == separator) {
                found = i;
                break;
            }
        }
        if (found < 0) {
            pieces.add(fromChars(m_text + start, m_length - start));
            break;
        }
        pieces.add(fromChars(m_text + start, found - start));
        start = found + 1;
    }
    return pieces;
}

IdVector String::splitDoubles(char16_t separator) const {
    StringVector pieces = split(separator);
    IdVector ids(4);
    for (int i = 0; i < pieces.count(); ++i) {
        // A piece without a number becomes 0 rather than being dropped, so the ids keep the
        // positions of their pieces.
        ids.add(pieces.get(i).toId());
    }
    return ids;
}
