#pragma once
// The immutable UTF-16 text of the whole program, passed by value everywhere. Copies share one
// text block whose atomic use count sits in the word before the characters, so copies may be
// made and dropped on different threads at once; string-table texts are borrowed in place.
#include <cstdint>

template <typename T>
class Vector;
class String;
using StringVector = Vector<String>;
using IdVector = Vector<double>;

class String {
public:
    String() noexcept;
    // A null pointer gives an owned empty text.
    String(const char16_t* text);
    // Offset and count are clamped to the text; the text is never read past its zero or past
    // offset + count.
    String(const char16_t* text, int offset, int count);
    // Each byte becomes one character (zero-extended); meant for 7-bit literals.
    explicit String(const char* narrow);
    // The string-table text of the id (empty when the table has none); with borrow set the
    // String points into the table instead of holding a copy.
    String(int resourceId, bool borrow);
    // a followed by b, each up to its zero.
    String(const char16_t* a, const char16_t* b);
    String(const String& other) noexcept;
    String(String&& other) noexcept;
    ~String();

    String& operator=(const String& other) noexcept;
    String& operator=(String&& other) noexcept;
    String& operator=(const char16_t* text);

    void clear() noexcept;

    // Copies exactly count characters (zeros included); for code that already knows the bounds.
    static String fromChars(const char16_t* chars, int count);

    const char16_t* text() const noexcept { return m_text; }
    int length() const noexcept { return m_length; }
    bool isEmpty() const noexcept { return m_length == 0; }
    bool isBorrowed() const noexcept { return m_borrowed != 0; }
    // How many Strings share this text block (0 for borrowed and shared empty texts); a test seam.
    int32_t useCount() const noexcept;

    // "." for any index outside the text.
    char16_t charAt(int index) const noexcept;
    bool equals(const String& other) const noexcept;
    bool equals(const char16_t* text) const noexcept;
    bool startsWith(const char16_t* prefix) const noexcept;
    int compare(const String& other, bool ignoreCase) const noexcept;
    bool greaterThan(const String& other) const noexcept;
    int indexOf(char16_t ch) const noexcept;
    int lastIndexOf(char16_t ch) const noexcept;
    int indexOf(const char16_t* pattern, int start, bool ignoreCase) const noexcept;

    // Positions and counts outside the text are clamped to it.
    String left(int count) const;
    String right(int count) const;
    String substring(int begin, int end) const;
    String substringFrom(int index) const;
    String trimRight(char16_t ch) const;
    String operator+(const char16_t* text) const;
    String operator+(const String& other) const;
    String toLowerCase() const;

    int32_t toInt() const noexcept;
    int64_t toInt64() const noexcept;
    double toId() const noexcept;
    uint32_t parseHex() const noexcept;
    // Names images and cache files: the value is stored data and must never change.
    uint32_t hash() const noexcept;
    bool isEmail() const noexcept;
    StringVector split(char16_t separator) const;
    IdVector splitDoubles(char16_t separator) const;

    // Helpers shared with StringBuffer.
    static int lengthOf(const char16_t* text) noexcept;
    static char16_t lowerChar(char16_t ch) noexcept;
    // First position at or after start where pattern occurs in chars[0, count), -1 when none.
    static int indexOfText(const char16_t* chars, int count, const char16_t* pattern, int start,
                           bool ignoreCase) noexcept;

    bool operator==(const String& other) const noexcept { return equals(other); }
    bool operator!=(const String& other) const noexcept { return !equals(other); }

private:
    // An owned text of a's count characters followed by b's, zeros included.
    static String concat(const char16_t* a, int lengthA, const char16_t* b, int lengthB);
    void release() noexcept;
    void retain() const noexcept;

    const char16_t* m_text;
    int32_t m_length;
    int32_t m_borrowed;
};
