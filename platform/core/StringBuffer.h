#pragma once
// The one mutable, growable UTF-16 text: SQL, form bodies, paths, markup and URLs are built here
// and then turned into a String. Also the edge conversions: UTF-8 in, URL encoding out, the five
// XML entities decoded in place. Growth is by a quarter so appends in loops stay cheap.
#include <cstdint>
#include <memory>

#include "platform/core/String.h"

class StringBuffer {
public:
    StringBuffer();
    // At least one character of room.
    explicit StringBuffer(int capacity);
    // Capacity: the text's length + 16.
    explicit StringBuffer(const char16_t* text);
    explicit StringBuffer(const String& text);
    // Capacity 64, grown as the copy needs.
    StringBuffer(const StringBuffer& other);
    StringBuffer(StringBuffer&& other) noexcept;
    ~StringBuffer();

    StringBuffer& operator=(const StringBuffer& other);
    StringBuffer& operator=(StringBuffer&& other) noexcept;

    // Always a zero-terminated text (a moved-from buffer reads as empty).
    const char16_t* text() const noexcept { return m_text != nullptr ? m_text : u""; }
    int length() const noexcept { return m_length; }
    int capacity() const noexcept { return m_capacity; }
    // "." for any index outside the text, as for String.
    char16_t charAt(int index) const noexcept;

    // needed counts the terminating zero.
    void ensureCapacity(int needed);

    void append(char16_t ch);
    void append(const String& text);
    void append(const char16_t* text);
    // count -1: up to the zero byte. Each byte becomes one character.
    void append(const char* narrow, int count = -1);
    void append(int32_t value);
    void append(int64_t value);
    // Written without decimals: identifiers and counts.
    void append(double value);
    // A narrow character would otherwise be taken for a number.
    void append(char) = delete;
    void appendResource(int resourceId);
    void appendUrlEncoded(const String& text);

    void set(const char16_t* text);
    void set(const String& text);
    void set(const StringBuffer& other);

    // Nothing when the index lies outside [0, length].
    void insert(int index, const char16_t* text);
    void deleteRange(int index, int count);
    void setCharAt(int index, char16_t ch);
    int indexOf(const char16_t* pattern) const noexcept;
    bool isSpaceAt(int index) const noexcept;
    void clear() noexcept;
    bool replaceFirst(const char16_t* oldText, const char16_t* newText);
    void decodeEntities();

    // The low 8 bits of each character up to the first zero, then zeros; sized capacity + 1
    // bytes when sizeByCapacity is set, else length + 1.
    std::unique_ptr<char[]> toNarrow(bool sizeByCapacity) const;
    String toString() const;

    // Decoded by decodeUtf8: four-byte forms become surrogate pairs, and each ill-formed
    // sequence one U+FFFD.
    static StringBuffer fromUtf8(const char* bytes, int count);

private:
    void appendChars(const char16_t* chars, int count);
    void appendAscii(const char* bytes, int count);

    char16_t* m_text;
    int32_t m_length;
    int32_t m_capacity;
};
