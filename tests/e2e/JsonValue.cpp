/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent and looks up members and
 * items in that tree. A single offset moves forward through the text, shared by the reading steps,
 * and each step leaves it just past what it consumed. Faults found by the reader's own checks are
 * thrown with that offset. Lookups do not throw for a missing key or index but yield a shared null
 * value, so chained lookups need no checks in between.
 */
#include "JsonValue.h"

#include <cstdlib>
#include <stdexcept>

class JsonValue::Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    // Trailing whitespace is accepted, but other text after the first complete value is a fault:
    // "1 2" fails at offset 2.
    JsonValue document() {
        JsonValue value = readValue();
        skipSpace();
        if (m_at != m_text.size()) {
            fail("text after the value");
        }
        return value;
    }

private:
    [[noreturn]] void fail(const char* what) const {
        throw std::runtime_error("JSON: " + std::string(what) + " at offset " + std::to_string(m_at));
    }
    void skipSpace() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' ||
                                        m_text[m_at] == '\t')) {
            ++m_at;
        }
    }
    // Whitespace before c is consumed even when c does not match; the offset otherwise stays put,
    // so a caller can go on to try another character.
    bool take(char c) {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!take(c)) {
            fail("unexpected character");
        }
    }
    // Skips no whitespace, and moves the offset on a full match only. Near the end of the text
    // compare sees a shorter piece, which is simply unequal.
    bool word(const char* w) {
        const std::string text(w);
        if (m_text.compare(m_at, text.size(), text) == 0) {
            m_at += text.size();
            return true;
        }
        return false;
    }

    JsonValue readValue() {
        skipSpace();
        if (m_at >= m_text.size()) {
            fail("missing value");
        }
        JsonValue value;
        char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            value.m_kind = Kind::Object;
            // The empty object is handled first because the loop below demands a key on each pass.
            // That also makes a comma before the closing brace a fault.
            if (take('}')) {
                return value;
            }
            do {
                // readString expects the quote at the current offset and skips nothing itself.
                skipSpace();
                std::string key = readString();
                expect(':');
                // Duplicate keys are all kept in written order; lookup by key returns the first.
                value.m_members.emplace_back(std::move(key), readValue());
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            ++m_at;
            value.m_kind = Kind::Array;
            if (take(']')) {
                return value;
            }
            do {
                value.m_items.push_back(readValue());
            } while (take(','));
            expect(']');
        } else if (c == '"') {
            value.m_kind = Kind::String;
            value.m_string = readString();
        } else if (word("true")) {
            value.m_kind = Kind::Bool;
            value.m_bool = true;
        } else if (word("false")) {
            value.m_kind = Kind::Bool;
        } else if (word("null")) {
        } else {
            // strtod stops at the first character that cannot continue the number, and end gives
            // the length used: for "12.5," the offset moves by 4.
            const char* start = m_text.c_str() + m_at;
            char* end = nullptr;
            value.m_number = std::strtod(start, &end);
            if (end == start) {
                fail("not a value");
            }
            value.m_kind = Kind::Number;
            m_at += static_cast<size_t>(end - start);
        }
        return value;
    }

    // The lead byte carries the high bits and each following byte six more: 0xE9 becomes C3 A9.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    unsigned readHex4() {
        if (m_at + 4 > m_text.size()) {
            fail("short escape");
        }
        unsigned code = static_cast<unsigned>(std::stoul(m_text.substr(m_at, 4), nullptr, 16));
        m_at += 4;
        return code;
    }

    std::string readString() {
        if (m_at >= m_text.size() || m_text[m_at] != '"') {
            fail("a string was expected");
        }
        ++m_at;
        std::string out;
        while (m_at < m_text.size() && m_text[m_at] != '"') {
            char c = m_text[m_at++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size()) {
                fail("short escape");
            }
            char e = m_text[m_at++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                unsigned code = readHex4();
                // A high surrogate followed by another escape forms one code point: D83D and DE00
                // give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                if (code >= 0xD800 && code < 0xDC00 && word("\\u")) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (readHex4() - 0xDC00);
                }
                appendUtf8(out, code);
                break;
            }
            // An escaped quote, backslash or slash stands for itself.
            default: out += e; break;
            }
        }
        if (m_at >= m_text.size()) {
            fail("unterminated string");
        }
        ++m_at;
        return out;
    }

    // Held by reference, so the text must outlive the Reader.
    const std::string& m_text;
    size_t m_at = 0;
};

JsonValue JsonValue::parse(const std::string& text) {
    return Reader(text).document();
}

bool JsonValue::has(const std::string& key) const {
    for (const auto& member : m_members) {
        if (member.first == key) {
            return true;
        }
    }
    return false;
}

const JsonValue& JsonValue::operator[](const std::string& key) const {
    // Created once and never deleted, so the returned reference stays valid until the program
    // ends.
    static const JsonValue* none = new JsonValue;
    for (const auto& member : m_members) {
        if (member.first == key) {
            return member.second;
        }
    }
    return *none;
}

const JsonValue& JsonValue::operator[](size_t index) const {
    static const JsonValue* none = new JsonValue;
    // A negative int index arrives here as a huge size_t and so reads as null.
    return index < m_items.size() ? m_items[index] : *none;
}
