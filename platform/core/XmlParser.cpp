/*
 * Turns a byte stream into pull events, using a read window that fill() tops up from the source
 * and a text buffer in which names, attribute values and text collect. next() asks peekType() what
 * lies ahead without consuming it, then hands over to readTo, readSpecial, readStartTag or
 * readEndTag. makeString() cuts a finished name or value off the end of the text buffer and gives
 * its room back. A refill slides the window, so a pointer into it is good only until the next call
 * that may fill.
 */
#include "platform/core/XmlParser.h"

#include <algorithm>
#include <cstring>

#include "platform/core/ByteBuffer.h"
#include "platform/core/Exception.h"
#include "platform/core/InputStream.h"
#include "platform/core/Utf8.h"

namespace {

const char16_t* const UnexpectedEnd = u"XmlParser error: Unexpected end of file";

struct StopTable {
    bool stop[256];
};

// Bytes at which a bulk copy hands over to the byte-by-byte rules: the delimiter, a carriage
// return (whose line feed is dropped) and a zero byte (never stored).
constexpr StopTable makeStops(uint8_t delimiter) {
    StopTable t{};
    t.stop[delimiter] = true;
    t.stop[uint8_t('\r')] = true;
    t.stop[0] = true;
    return t;
}

// The slash is a stop so that an empty element's name ends before it. The zero byte is one too,
// but readName drops it and goes on.
constexpr StopTable makeNameStops() {
    StopTable t{};
    for (uint8_t c : {' ', '>', '=', '/', '\t', '\r', '\n', '\0'}) {
        t.stop[c] = true;
    }
    return t;
}

constexpr StopTable TextStops = makeStops('<');
constexpr StopTable DoubleQuoteStops = makeStops('"');
constexpr StopTable SingleQuoteStops = makeStops('\'');
constexpr StopTable NameStops = makeNameStops();

// Bytes from 0x80 up are refused here, though readName accepts them after the first byte. The -1
// for end of input fails these tests as well.
bool startsName(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool endsEndTagName(int c) {
    return c == '>' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

XmlParser::XmlParser(InputStream* source, int readBufferSize)
    : m_text(new uint8_t[512]),
      m_source(source),
      m_readSize(readBufferSize > 0 ? readBufferSize : 8192) {
    // No caller asks fill() for more than two bytes, so at most one is carried over before
    // m_readSize more are read; the extra room covers that.
    m_read.reset(new uint8_t[size_t(m_readSize) + 2]);
    m_attributes.resize(16);
    fill(2);
}

XmlParser::~XmlParser() = default;

void XmlParser::fail(const char16_t* text) {
    throw Exception(String(text));
}

// Makes at least need bytes available from m_readPos on, reading again after short reads. False
// means the source ended first; bytes still unread stay in the window, so a last single byte is
// seen by current() while nextByte() gives -1.
bool XmlParser::fill(int need) {
    while (m_readCount - m_readPos < need) {
        if (m_sourceEnded) {
            return false;
        }
        const int rest = m_readCount - m_readPos;
        // With 8192 bytes held and one unread, that byte moves to index 0 and the new data lands
        // from index 1 on.
        std::memmove(m_read.get(), m_read.get() + m_readPos, size_t(rest));
        m_readPos = 0;
        m_readCount = rest;
        const int got = m_source->readBytes(m_read.get() + rest, m_readSize);
        if (got < 1) {
            m_sourceEnded = true;
        } else {
            m_readCount += std::min(got, m_readSize);
        }
    }
    return true;
}

inline int XmlParser::current() {
    if (m_readPos < m_readCount || fill(1)) {
        return m_read[size_t(m_readPos)];
    }
    return -1;
}

inline int XmlParser::nextByte() {
    if (m_readCount - m_readPos >= 2 || fill(2)) {
        return m_read[size_t(m_readPos) + 1];
    }
    return -1;
}

// Moves past the current byte, which must exist. A line feed right after a carriage return is
// turned into a zero, so a CR LF pair leaves only the CR in collected text.
inline void XmlParser::advance() {
    if (m_read[size_t(m_readPos)] == '\r' && nextByte() == '\n') {
        m_read[size_t(m_readPos) + 1] = 0;
    }
    ++m_readPos;
}

void XmlParser::appendText(const uint8_t* bytes, int n) {
    if (n <= 0) {
        return;
    }
    if (n > MaxTextLength - m_textLength) {
        fail(u"XmlParser error: Text too long");
    }
    const int needed = m_textLength + n;
    if (needed > m_textCapacity) {
        // Grows by about a third, or to the needed size if that is larger: one byte more than a
        // full 512 gives max(513, 686) = 686.
        const int capacity = int(std::min<int64_t>(std::max<int64_t>(needed, int64_t(m_textCapacity) * 4 / 3 + 4),
                                                   MaxTextLength));
        std::unique_ptr<uint8_t[]> grown(new uint8_t[size_t(capacity)]);
        std::memcpy(grown.get(), m_text.get(), size_t(m_textLength));
        m_text = std::move(grown);
        m_textCapacity = capacity;
    }
    std::memcpy(m_text.get() + m_textLength, bytes, size_t(n));
    m_textLength = needed;
}

// Completes the line-end rule of advance(): the line feed overwritten there turns up later as a
// zero byte and is dropped here.
inline void XmlParser::push(uint8_t byte) {
    if (byte != 0) {
        appendText(&byte, 1);
    }
}

void XmlParser::skip() {
    for (int c; (c = current()) != -1 && c < 33;) {
        advance();
    }
}

void XmlParser::expect(uint8_t byte) {
    const int c = current();
    if (c == -1) {
        fail(UnexpectedEnd);
    }
    advance();
    if (c != byte) {
        fail(u"XmlParser error");
    }
}

// Collects bytes until the delimiter or the end of input, copying runs without stop bytes whole.
void XmlParser::readTo(uint8_t delimiter, const bool* stops) {
    for (;;) {
        if (m_readPos >= m_readCount && !fill(1)) {
            return;
        }
        // Taken anew on each round, because fill() may have moved the bytes.
        const uint8_t* const start = m_read.get() + m_readPos;
        const uint8_t* const end = m_read.get() + m_readCount;
        const uint8_t* p = start;
        while (p < end && !stops[*p]) {
            ++p;
        }
        appendText(start, int(p - start));
        m_readPos += int(p - start);
        if (p == end) {
            continue;
        }
        const uint8_t c = *p;
        if (c == delimiter) {
            return;
        }
        // Only a carriage return or a zero gets here. For a, CR, LF, b the CR is stored, advance()
        // zeroes the LF and the next round drops it, leaving a, CR, b.
        push(c);
        advance();
    }
}

// Appends the name to the text buffer and stops on the byte after it, unconsumed. End of input
// ends a name without an error; readStartTag meets it at its next read and throws.
void XmlParser::readName() {
    const int first = current();
    if (first == -1) {
        fail(UnexpectedEnd);
    }
    if (!startsName(first)) {
        fail(u"XmlParser error: entity expected");
    }
    for (;;) {
        if (m_readPos >= m_readCount && !fill(1)) {
            return;
        }
        const uint8_t* const start = m_read.get() + m_readPos;
        const uint8_t* const end = m_read.get() + m_readCount;
        const uint8_t* p = start;
        while (p < end && !NameStops.stop[*p]) {
            ++p;
        }
        appendText(start, int(p - start));
        m_readPos += int(p - start);
        if (p == end) {
            continue;
        }
        if (*p != 0) {
            return;
        }
        ++m_readPos;  // a zero byte inside a name is dropped
    }
}

// Classifies what comes next without consuming it. The value 5 stays inside the parser and marks
// constructs that begin with '!' or '?'. A '<' as the very last byte counts as START_TAG, and
// readName then throws.
int XmlParser::peekType() {
    const int c = current();
    if (c == -1) {
        return END_DOCUMENT;
    }
    if (c != '<') {
        return TEXT;
    }
    const int n = nextByte();
    if (n == '!' || n == '?') {
        return 5;
    }
    return n == '/' ? END_TAG : START_TAG;
}

void XmlParser::readStartTag() {
    advance();  // '<'
    const int start = m_textLength;
    readName();
    if (m_depth + 1 >= MaxDepth) {
        fail(u"XmlParser error: Bad programmer error - elementStack overflow");
    }
    // Must come before makeString, which gives the name's bytes back. Keeping them raw lets
    // readEndTag compare without decoding, whatever String an override of makeString returns.
    m_stackBytes[m_depth].assign(reinterpret_cast<const char*>(m_text.get() + start), size_t(m_textLength - start));
    m_name = makeString(start);
    m_stack[m_depth++] = m_name;

    for (;;) {
        skip();
        const int c = current();
        if (c == '/') {
            break;
        }
        if (c == '>') {
            advance();
            return;
        }
        if (c == -1) {
            fail(UnexpectedEnd);
        }
        if (c == '=') {
            fail(u"XmlParser error: An attribute mName expected in startTag");
        }
        if (m_attributeCount == MaxAttributes) {
            fail(u"XmlParser error: Too many attributes in startTag");
        }
        int mark = m_textLength;
        readName();
        String name = makeString(mark);
        skip();
        expect('=');
        skip();
        const int quote = current();
        if (quote == -1) {
            fail(UnexpectedEnd);
        }
        if (quote != '"' && quote != '\'') {
            fail(u"XmlParser error: delimiter");
        }
        advance();
        mark = m_textLength;
        readTo(uint8_t(quote), quote == '"' ? DoubleQuoteStops.stop : SingleQuoteStops.stop);
        // readTo returns at the end of input as well as at the quote; this tells the two apart.
        if (current() == -1) {
            fail(UnexpectedEnd);
        }
        String value = makeString(mark);
        advance();  // the closing quote
        const size_t at = size_t(m_attributeCount) * 2;
        if (m_attributes.size() < at + 2) {
            m_attributes.resize(at + 2);
        }
        m_attributes[at] = std::move(name);
        m_attributes[at + 1] = std::move(value);
        ++m_attributeCount;
    }
    // m_depth still counts the element; the following next() lowers it and reports the END_TAG.
    m_emptyElement = true;
    advance();  // '/'
    skip();
    expect('>');
}

void XmlParser::readEndTag() {
    advance();  // '<'
    advance();  // '/'
    if (m_depth == 0) {
        fail(u"XmlParser error: End tag is empty");
    }
    const std::string& open = m_stackBytes[m_depth - 1];
    size_t i = 0;
    // End of input arrives as -1, which equals no expected value, so it too leaves the loop by
    // throwing.
    for (int c; !endsEndTagName(c = current()); ++i) {
        const int expected = i < open.size() ? uint8_t(open[i]) : '.';
        if (c != expected) {
            fail(u"XmlParser error: End tag expected");
        }
        advance();
    }
    m_name = m_stack[m_depth - 1];
    m_stack[m_depth - 1].clear();
    --m_depth;
    skip();
    expect('>');
}

bool XmlParser::readSpecial() {
    advance();  // '<'
    const int kind = current();
    advance();  // '!' or '?'
    if (kind == '?') {
        for (;;) {
            if (current() == -1) {
                fail(UnexpectedEnd);
            }
            advance();
            if (current() == '?' && nextByte() == '>') {
                advance();
                advance();
                return false;
            }
        }
    }
    const int marker = current();
    if (marker == '-' || marker == '[') {
        for (const char* m = marker == '-' ? "--" : "[CDATA["; *m != '\0'; ++m) {
            expect(uint8_t(*m));
        }
        for (;;) {
            const int c = current();
            if (c == -1) {
                fail(UnexpectedEnd);
            }
            // Consuming c first leaves the two bytes after it to current() and nextByte(), which
            // together recognise the three-byte terminator. With three ] before the '>', the first
            // is stored as content and the second begins the terminator.
            advance();
            const int close = marker == '[' ? ']' : '-';
            if (c == close && current() == close && nextByte() == '>') {
                advance();
                advance();
                return marker == '[';
            }
            if (marker == '[') {
                push(uint8_t(c));
            }
        }
    }
    for (const char* m = "DOCTYPE"; *m != '\0'; ++m) {
        expect(uint8_t(*m));
    }
    // Starts at 1 for the '<' already consumed. An inner declaration raises it to 2 and its '>'
    // brings it back to 1, so the skip runs on to the '>' that closes the DOCTYPE.
    for (int level = 1;;) {
        const int c = current();
        if (c == -1) {
            fail(UnexpectedEnd);
        }
        advance();
        if (c == '<') {
            ++level;
        } else if (c == '>' && --level == 0) {
            return false;
        }
    }
}

int XmlParser::next() {
    // The second event of an empty element needs no input. The name and attributes stay as the
    // start tag left them, so getName() answers for both events.
    if (m_emptyElement) {
        m_emptyElement = false;
        --m_depth;
        m_stack[m_depth].clear();
        m_eventType = END_TAG;
        return m_eventType;
    }
    m_textLength = 0;
    bool text = false;
    for (;;) {
        m_attributeCount = 0;
        m_name.clear();
        const int kind = peekType();
        if (kind == TEXT) {
            readTo('<', TextStops.stop);
            text = true;
            continue;
        }
        if (kind == 5) {
            // An empty CDATA section counts as text too, so a TEXT event can have length 0.
            text = readSpecial() || text;
            continue;
        }
        // Text collected before comments or processing instructions is delivered too.
        if (text) {
            // The tag that ended the text is still unread and waits for the following call. With
            // a, a comment and b before an end tag, this call gives TEXT ab and the next one
            // END_TAG.
            m_eventType = TEXT;
        } else if (kind == START_TAG) {
            readStartTag();
            m_eventType = START_TAG;
        } else if (kind == END_TAG) {
            readEndTag();
            m_eventType = END_TAG;
        } else {
            m_eventType = END_DOCUMENT;
        }
        return m_eventType;
    }
}

String XmlParser::getAttributeName(int i) const {
    return i >= 0 && i < m_attributeCount ? m_attributes[size_t(i) * 2] : String();
}

String XmlParser::getAttributeValue(int i) const {
    return i >= 0 && i < m_attributeCount ? m_attributes[size_t(i) * 2 + 1] : String();
}

String XmlParser::getAttributeValue(const String& name) const {
    return getAttributeValue(name, String());
}

String XmlParser::getAttributeValue(const String& name, const String& fallback) const {
    for (int i = m_attributeCount - 1; i >= 0; --i) {
        if (m_attributes[size_t(i) * 2].equals(name)) {
            return m_attributes[size_t(i) * 2 + 1];
        }
    }
    return fallback;
}

// Stops at the first END_TAG, even a nested one: for x, an inner element holding y, then z, it
// appends xy and leaves z unread.
int XmlParser::readContent(ByteBuffer& buffer) {
    for (;;) {
        const int event = next();
        if (event == TEXT) {
            buffer.appendBytes(m_text.get(), m_textLength);
        } else if (event == END_TAG) {
            return END_TAG;
        } else if (event == END_DOCUMENT) {
            // next() reports the end of input as an event even while elements are open, so a
            // missing end tag is caught here.
            fail(UnexpectedEnd);
        }
    }
}

String XmlParser::readElementText() {
    ByteBuffer buffer(512);
    readContent(buffer);
    return decodeUtf8(buffer.data(), buffer.length());
}

// Works once per text: the length falls back to start, so a second makeString(0) finds nothing to
// decode.
String XmlParser::makeString(int start) {
    String result = decodeUtf8(m_text.get() + start, m_textLength - start);
    m_textLength = start;
    return result;
}

String XmlParser::decodeUtf8(const uint8_t* b, int count) {
    if (count <= 0) {
        return String();
    }
    char16_t small[256];
    std::unique_ptr<char16_t[]> large;
    char16_t* out = small;
    // One UTF-16 unit per byte is room enough, since a surrogate pair takes four bytes in UTF-8.
    // Up to 256 bytes are decoded on the stack without an allocation.
    if (count > 256) {
        large.reset(new char16_t[size_t(count)]);
        out = large.get();
    }
    return String::fromChars(out, ::decodeUtf8(b, count, out));
}
