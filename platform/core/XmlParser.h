#pragma once
// The pull parser under every server and ad reply: UTF-8 bytes from an InputStream in, one event
// at a time out. Strict and small: no namespaces, entities and character references left as they
// stand, comments, processing instructions and the DOCTYPE skipped, CDATA delivered as text.
// Reply parsers derive from it and override makeString to share the names they know.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/String.h"

class ByteBuffer;
class InputStream;

class XmlParser {
public:
    static constexpr int END_DOCUMENT = 1;
    static constexpr int START_TAG = 2;
    static constexpr int END_TAG = 3;
    static constexpr int TEXT = 4;

    // The sixteenth open element is refused.
    static constexpr int MaxDepth = 16;
    // A start tag with more attributes is refused, so one tag cannot hold the memory of millions.
    static constexpr int MaxAttributes = 256;
    // One name, attribute value or text event may not collect more bytes than this.
    static constexpr int MaxTextLength = 32 * 1024 * 1024;

    // source is not owned and stays open. readBufferSize -1 means 8192.
    explicit XmlParser(InputStream* source, int readBufferSize = -1);
    virtual ~XmlParser();

    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // The next event; END_DOCUMENT again on every call after the input has ended. Malformed
    // input throws Exception with a text that starts "XmlParser error".
    int next();

    int eventType() const { return m_eventType; }
    // The element of the last START_TAG or END_TAG.
    String getName() const { return m_name; }
    bool isEmptyElement() const { return m_emptyElement; }
    int depth() const { return m_depth; }

    int attributeCount() const { return m_attributeCount; }
    // Empty when i is not an attribute of the last START_TAG.
    String getAttributeName(int i) const;
    String getAttributeValue(int i) const;
    // The last attribute of that name.
    String getAttributeValue(const String& name) const;
    String getAttributeValue(const String& name, const String& fallback) const;

    // Appends the raw bytes of every TEXT event up to the next END_TAG (nested start tags are
    // passed over) and returns END_TAG; the end of the document first throws.
    int readContent(ByteBuffer& buffer);
    // readContent decoded from UTF-8.
    String readElementText();

    // The collected bytes from start to the current length, decoded from UTF-8; the length then
    // falls back to start. After a TEXT event makeString(0) gives its text.
    virtual String makeString(int start);

    // The bytes collected for the current event (a TEXT event's text, as it stands).
    const uint8_t* textBytes() const { return m_text.get(); }
    int textLength() const { return m_textLength; }

protected:
    // Decodes UTF-8 as StringBuffer::fromUtf8 does (the same decoder).
    static String decodeUtf8(const uint8_t* bytes, int count);
    // What makeString does to the collected bytes, without decoding them: for an override that
    // answers with a text it already holds.
    void dropText(int start) { m_textLength = start; }

private:
    int current();
    int nextByte();
    void advance();
    bool fill(int need);
    void skip();
    void expect(uint8_t byte);
    void push(uint8_t byte);
    void appendText(const uint8_t* bytes, int n);
    void readName();
    void readTo(uint8_t delimiter, const bool* stops);
    int peekType();
    void readStartTag();
    void readEndTag();
    // True when the construct was a CDATA section (its content is added to the text).
    bool readSpecial();
    [[noreturn]] static void fail(const char16_t* text);

    std::unique_ptr<uint8_t[]> m_text;
    int m_textLength = 0;
    int m_textCapacity = 512;

    InputStream* m_source;
    int m_depth = 0;
    String m_stack[MaxDepth];
    // The undecoded bytes of each open name, which end tags are compared with.
    std::string m_stackBytes[MaxDepth];

    std::unique_ptr<uint8_t[]> m_read;
    int m_readSize;
    int m_readPos = 0;
    int m_readCount = 0;
    bool m_sourceEnded = false;

    int m_eventType = 0;
    String m_name;
    bool m_emptyElement = false;
    int m_attributeCount = 0;
    // Name and value of attribute i at 2i and 2i + 1; grows past eight when a tag has more.
    std::vector<String> m_attributes;
};
