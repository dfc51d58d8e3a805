/*
 * Drives XmlParser as a pull parser and flattens each document into one line of events, which is
 * compared with a hand-written row or with what expat makes of the same bytes. The same documents
 * are fed through different buffer sizes and through a stream that trickles single bytes, because
 * the events must not depend on where a read happens to end. Failures are compared by their
 * exception text. The remaining tests cover the caps on text and attributes, element content,
 * attribute lookup, the makeString hook and UTF-8 decoding.
 */
#include "platform/core/XmlParser.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/ByteBuffer.h"
#include "platform/core/Exception.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Utf8.h"
#include "tests/support/FuzzSeeds.h"

namespace {

// Points into the string, so it is valid only while that string lives unchanged.
const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Hands out at most `step` bytes per call.
class ChunkedStream final : public InputStream {
public:
    ChunkedStream(const std::string& data, int step) : m_data(data), m_step(step) {}
    int readBytes(uint8_t* buffer, int n) override {
        if (n <= 0 || m_pos >= m_data.size()) {
            return -1;
        }
        // The smallest of what was asked for, the step and what is left: with 8192 asked, a step
        // of 1 and 5 bytes left, one byte is copied.
        const size_t k = std::min({size_t(n), size_t(m_step), m_data.size() - m_pos});
        std::memcpy(buffer, m_data.data() + m_pos, k);
        m_pos += k;
        return int(k);
    }
    // The cast keeps byte 0xFF at 255; as a signed char it would come out as -1 and look like the
    // end.
    int read() override { return m_pos < m_data.size() ? uint8_t(m_data[m_pos++]) : -1; }

private:
    // A reference, not a copy, so the document must outlive the stream.
    const std::string& m_data;
    int m_step;
    size_t m_pos = 0;
};

// Writes line ends as escapes, so that expected rows stay on one line and a carriage return can be
// told from a line feed.
std::string visible(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Events in a compact notation: S:name[attr=value,...] T:text E:name D.
std::string events(XmlParser& parser) {
    std::string out;
    // Bounds the loop, so a parser that never reaches its end fails a comparison instead of
    // hanging the test.
    for (int guard = 0; guard < 100000; ++guard) {
        const int event = parser.next();
        if (!out.empty()) {
            out += ' ';
        }
        if (event == XmlParser::END_DOCUMENT) {
            return out + "D";
        }
        if (event == XmlParser::START_TAG) {
            out += "S:" + toUtf8(parser.getName());
            if (parser.attributeCount() > 0) {
                out += '[';
                for (int i = 0; i < parser.attributeCount(); ++i) {
                    out += (i ? "," : "") + toUtf8(parser.getAttributeName(i)) + "=" +
                           toUtf8(parser.getAttributeValue(i));
                }
                out += ']';
            }
        } else if (event == XmlParser::END_TAG) {
            out += "E:" + toUtf8(parser.getName());
        } else {
            out += "T:" + visible(toUtf8(parser.makeString(0)));
        }
    }
    return out + " (no end)";
}

// step 0: a ByteArrayInputStream with the given read buffer size; otherwise a source that
// returns at most step bytes per call.
std::string eventsOf(const std::string& doc, int readBufferSize = -1, int step = 0) {
    ByteArrayInputStream array(bytesOf(doc), int(doc.size()));
    ChunkedStream chunked(doc, step);
    // Both streams are built but only the chosen one is read. The cast gives the two branches a
    // common pointer type.
    InputStream* source = step > 0 ? static_cast<InputStream*>(&chunked) : &array;
    XmlParser parser(source, readBufferSize);
    try {
        return events(parser);
    } catch (const Exception& e) {
        // Events gathered before the failure are lost with the unwound call, so an error row holds
        // just the message.
        return "error: " + toUtf8(e.message());
    }
}

// Opens elements without closing them. Depth 15 is still accepted, while 16 overflows the element
// stack.
std::string nested(int depth) {
    std::string doc;
    for (int i = 0; i < depth; ++i) {
        doc += "<e>";
    }
    return doc;
}

struct Row {
    std::string doc;
    std::string expected;
};

// The rows fix this parser's own behaviour, which is looser than standard XML. Entity references
// stay as written, so &amp; comes out as five characters. A repeated attribute is kept twice.
// Elements still open at the end of input are no error, a zero byte is dropped, and <abc> accepts
// </ab> although <ab> refuses </abc>.
const std::vector<Row>& eventRows() {
    // Comments, processing instructions and CDATA sections don't split text: "a", a comment and
    // "b" give one event, T:ab. An empty element still gives both a start and an end event. Of the
    // line ends, \r\n shrinks to \r, while a lone \r or \n is kept, so x\r\ny becomes x\ry. The
    // rows are built on the first call and shared by the tests that loop over them.
    static const std::vector<Row> rows = {
        {"<a x=\"1\">hi</a>", "S:a[x=1] T:hi E:a D"},
        {"<a>a<!-- c -->b</a>", "S:a T:ab E:a D"},
        {"<a>t<![CDATA[<x>&]]></a>", "S:a T:t<x>& E:a D"},
        {"<a><![CDATA[x]]>y<!--c--><![CDATA[z]]></a>", "S:a T:xyz E:a D"},
        {"<?xml version=\"1.0\"?>\n<r/>", "T:\\n S:r E:r D"},
        {"<a/>", "S:a E:a D"},
        {"<a x='1' x=\"2\"/>", "S:a[x=1,x=2] E:a D"},
        {"<a>x\r\ny\r\rz\n</a>", "S:a T:x\\ry\\r\\rz\\n E:a D"},
        {"<a>t<!--c--><b/></a>", "S:a T:t S:b E:b E:a D"},
        {"<a>t<?pi x?></a>", "S:a T:t E:a D"},
        {"<a>x<?pi data?>y</a>", "S:a T:xy E:a D"},
        {"<a><!--only--></a>", "S:a E:a D"},
        {"<!DOCTYPE r [<!ENTITY e \"v\"><!ELEMENT r ANY>]><r>&e;&amp;&#65;</r>", "S:r T:&e;&amp;&#65; E:r D"},
        {"<a h=\"&amp;&lt;\" s='<>'/>", "S:a[h=&amp;&lt;,s=<>] E:a D"},
        {"<a\tx=\"1\"\n y = '2'\r\n>t</a\n>", "S:a[x=1,y=2] T:t E:a D"},
        {"<a></a   >", "S:a E:a D"},
        {"<a b = \"1\" / >", "S:a[b=1] E:a D"},
        {"<a k1=\"1\" k2=\"2\" k3=\"3\" k4=\"4\" k5=\"5\" k6=\"6\" k7=\"7\" k8=\"8\" k9=\"9\" k10=\"10\"/>",
         "S:a[k1=1,k2=2,k3=3,k4=4,k5=5,k6=6,k7=7,k8=8,k9=9,k10=10] E:a D"},
        {"<caf\xc3\xa9><s\xc3\xa9 n\xc3\xa9=\"\xe2\x82\xac\"/></caf\xc3\xa9>",
         "S:caf\xc3\xa9 S:s\xc3\xa9[n\xc3\xa9=\xe2\x82\xac] E:s\xc3\xa9 E:caf\xc3\xa9 D"},
        {"<a>x\xffy\xfe</a>", "S:a T:x\xef\xbf\xbdy\xef\xbf\xbd E:a D"},  // bytes no form starts with: U+FFFD
        {std::string("<a>x\0y</a>", 10), "S:a T:xy E:a D"},
        {"<abc></ab>", "S:abc E:abc D"},
        {"<a>tail", "S:a T:tail D"},
        {"<a><b>", "S:a S:b D"},
        {"<a> <b/> </a>", "S:a T:  S:b E:b T:  E:a D"},
        {"", "D"},
        {"plain", "T:plain D"},
        {"<a>\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80</a>", "S:a T:\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 E:a D"},
        {nested(15), "S:e S:e S:e S:e S:e S:e S:e S:e S:e S:e S:e S:e S:e S:e S:e D"},
    };
    return rows;
}

TEST(XmlParserTest, EventsOfDocuments) {
    for (const Row& row : eventRows()) {
        testsupport::saveFuzzSeed("xml", row.doc);
        EXPECT_EQ(eventsOf(row.doc), row.expected) << visible(row.doc);
    }
}

TEST(XmlParserTest, TheSameEventsForEveryReadSize) {
    for (const Row& row : eventRows()) {
        // Tiny buffers force a refill inside names, markers and characters; at size 2, for
        // instance, the three bytes of a euro sign can't arrive together.
        for (int size : {1, 2, 3, 7, 8192}) {
            EXPECT_EQ(eventsOf(row.doc, size), row.expected) << visible(row.doc) << " buffer " << size;
        }
        // Here the source, not the buffer, is what limits each read, so a short read must not be
        // taken for the end of input.
        EXPECT_EQ(eventsOf(row.doc, -1, 1), row.expected) << visible(row.doc) << " one byte per read";
    }
}

TEST(XmlParserTest, EveryErrorHasItsText) {
    // Given when a name starts with a character not allowed there. A non-ASCII letter counts as
    // one, though it is accepted later in a name.
    const std::string entity = "error: XmlParser error: entity expected";
    // Given when the input stops inside a tag, comment, CDATA section or similar. Input that stops
    // between them ends the document normally.
    const std::string end = "error: XmlParser error: Unexpected end of file";
    // Given when a fixed character or keyword is required and another one is found, as in <!-x-->.
    const std::string plain = "error: XmlParser error";
    const std::vector<Row> rows = {
        {"<1a/>", entity},
        {"<a 1=\"x\"/>", entity},
        {"<a><\xc3\xa9/></a>", entity},
        {"<", end},
        {"<a", end},
        {"<a x", end},
        {"<a x=", end},
        {"<a x=\"1", end},
        {"<a x=\"1\"", end},
        {"<a/", end},
        {"<!-", end},
        {"<!-- x", end},
        {"<![CDATA[x]]", end},
        {"<!DOCTYPE a [<!ELEMENT a ANY>", end},
        {"<?pi", end},
        {"<a x\"1\"/>", plain},
        {"<!-x-->", plain},
        {"<![CDATX[x]]>", plain},
        {"<!DOCTYPX a>", plain},
        {"<a/ x>", plain},
        {"<a></a b>", plain},
        {"<a></b>", "error: XmlParser error: End tag expected"},
        {"<ab></abc>", "error: XmlParser error: End tag expected"},
        {"<a></a", "error: XmlParser error: End tag expected"},
        {"</a>", "error: XmlParser error: End tag is empty"},
        {"<a></a></a>", "error: XmlParser error: End tag is empty"},
        {nested(16), "error: XmlParser error: Bad programmer error - elementStack overflow"},
        {"<a =\"1\"/>", "error: XmlParser error: An attribute mName expected in startTag"},
        {"<a x=1/>", "error: XmlParser error: delimiter"},
    };
    for (const Row& row : rows) {
        testsupport::saveFuzzSeed("xml", row.doc);
        const std::string got = eventsOf(row.doc);
        EXPECT_EQ(got.substr(got.find("error")), row.expected) << visible(row.doc);
        // The message must also be the same when each byte arrives by itself.
        const std::string trickled = eventsOf(row.doc, -1, 1);
        EXPECT_EQ(trickled.substr(trickled.find("error")), row.expected) << visible(row.doc);
    }
}

// Produces an endless text so the cap is reached without holding the document.
class EndlessText final : public InputStream {
public:
    // Each call fills the whole request, so the end never comes and only the parser's own cap can
    // stop the text. The opening tag is copied in one piece, so the first request must be for at
    // least 3 bytes.
    int readBytes(uint8_t* buffer, int n) override {
        int i = 0;
        if (!m_started) {
            std::memcpy(buffer, "<a>", 3);
            i = 3;
            m_started = true;
        }
        std::memset(buffer + i, 'x', size_t(n - i));
        return n;
    }
    int read() override { return 'x'; }

private:
    bool m_started = false;
};

TEST(XmlParserTest, ATextEventBeyondTheCapFails) {
    EndlessText source;
    XmlParser parser(&source);
    EXPECT_EQ(parser.next(), XmlParser::START_TAG);
    try {
        parser.next();
        // FAIL returns from the test and throws nothing, so the catch block sees only what the
        // parser threw.
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(toUtf8(e.message()), "XmlParser error: Text too long");
    }
}

// One start tag that never ends, made of short attributes: the reply a hostile server sends to
// make the reader hold millions of them.
class EndlessAttributes final : public InputStream {
public:
    // Goes through next, as read does, so block and single-byte reads continue the same stream.
    int readBytes(uint8_t* buffer, int n) override {
        for (int i = 0; i < n; ++i) {
            buffer[i] = uint8_t(next());
        }
        return n;
    }
    int read() override { return next(); }

private:
    char next() {
        static const char prefix[] = "<a";
        static const char attribute[] = " b=\"1\"";
        if (m_pos < 2) {
            return prefix[m_pos++];
        }
        // The attribute text is 6 bytes long and starts once the 2 bytes of the prefix are out.
        // Position 2 gives index 0, the space; position 7 gives index 5, the closing quote;
        // position 8 starts over at 0.
        return attribute[(m_pos++ - 2) % 6];
    }
    size_t m_pos = 0;
};

TEST(XmlParserTest, AStartTagHoldsAtMostTheAttributeCap) {
    // For 2 attributes this builds <a n0="0" n1="1"/>.
    auto tagWith = [](int attributes) {
        std::string doc = "<a";
        for (int i = 0; i < attributes; ++i) {
            doc += " n" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        }
        return doc + "/>";
    };
    const std::string full = tagWith(XmlParser::MaxAttributes);
    ByteArrayInputStream source(bytesOf(full), int(full.size()));
    XmlParser parser(&source);
    ASSERT_EQ(parser.next(), XmlParser::START_TAG);
    EXPECT_EQ(parser.attributeCount(), XmlParser::MaxAttributes);
    // Each value repeats the number in its name, so a mix-up between entries would show. A cap
    // below 256 would break this line, as n255 would no longer be in the tag.
    EXPECT_EQ(toUtf8(parser.getAttributeValue(String("n255"))), "255");

    // One attribute over the cap must fail even though this tag is complete.
    const std::string tooMany = tagWith(XmlParser::MaxAttributes + 1);
    testsupport::saveFuzzSeed("xml", tooMany);
    EXPECT_EQ(eventsOf(tooMany), "error: XmlParser error: Too many attributes in startTag");

    // This tag has no end, so the cap must be applied while attributes are being read; a check
    // made after the tag would never be reached.
    EndlessAttributes endless;
    XmlParser bomb(&endless);
    try {
        bomb.next();
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(toUtf8(e.message()), "XmlParser error: Too many attributes in startTag");
    }
}

TEST(XmlParserTest, ReadsElementContent) {
    const std::string doc = "<r><t>Hello &amp; <![CDATA[w\xc3\xb6rld]]></t><m>x<b>y</b>z</m><u>never closed";
    ByteArrayInputStream source(bytesOf(doc), int(doc.size()));
    XmlParser parser(&source);
    ASSERT_EQ(parser.next(), XmlParser::START_TAG);
    ASSERT_EQ(parser.next(), XmlParser::START_TAG);
    // Text and CDATA are joined into one string with the entity left as written. The call also
    // takes in </t>, which is why the next event is the start of <m>.
    EXPECT_EQ(toUtf8(parser.readElementText()), "Hello &amp; w\xc3\xb6rld");
    ASSERT_EQ(parser.next(), XmlParser::START_TAG);
    ByteBuffer buffer(4);
    // Collects text across the nested start tag and stops at the first end tag, which is </b> and
    // not </m>. So the buffer holds "x" and "y", and the "z" is still to come as the next text
    // event.
    EXPECT_EQ(parser.readContent(buffer), XmlParser::END_TAG);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), size_t(buffer.length())), "xy");
    EXPECT_EQ(toUtf8(parser.getName()), "b");
    EXPECT_EQ(parser.next(), XmlParser::TEXT);
    EXPECT_EQ(parser.next(), XmlParser::END_TAG);
    ASSERT_EQ(parser.next(), XmlParser::START_TAG);
    try {
        // The input ends before </u>, which next would accept but readElementText treats as an
        // error.
        parser.readElementText();
        FAIL() << "no failure";
    } catch (const Exception& e) {
        EXPECT_EQ(toUtf8(e.message()), "XmlParser error: Unexpected end of file");
    }
    // After that failure the parser stands at the end of the document, and asking again gives the
    // same answer.
    EXPECT_EQ(parser.next(), XmlParser::END_DOCUMENT);
    EXPECT_EQ(parser.next(), XmlParser::END_DOCUMENT);
}

TEST(XmlParserTest, AttributeLookups) {
    const std::string doc = "<a x=\"1\" y=\"2\" x=\"3\"/>";
    ByteArrayInputStream source(bytesOf(doc), int(doc.size()));
    XmlParser parser(&source);
    ASSERT_EQ(parser.next(), XmlParser::START_TAG);
    EXPECT_TRUE(parser.isEmptyElement());
    // With a repeated name, the lookup by name gives the last value, although both entries keep
    // their own index.
    EXPECT_EQ(toUtf8(parser.getAttributeValue(String("x"))), "3");
    EXPECT_EQ(toUtf8(parser.getAttributeValue(String("y"))), "2");
    EXPECT_TRUE(parser.getAttributeValue(String("z")).isEmpty());
    EXPECT_EQ(toUtf8(parser.getAttributeValue(String("z"), String("d"))), "d");
    // The tag has three attributes, so 3 is one past the last; a bad index gives an empty String,
    // not an exception.
    EXPECT_TRUE(parser.getAttributeName(3).isEmpty());
    EXPECT_TRUE(parser.getAttributeValue(-1).isEmpty());
    // An empty element counts as open at its start event, and the depth drops only with the end
    // event that follows.
    EXPECT_EQ(parser.depth(), 1);
    EXPECT_EQ(parser.next(), XmlParser::END_TAG);
    EXPECT_EQ(toUtf8(parser.getName()), "a");
    EXPECT_EQ(parser.depth(), 0);
}

// Reply parsers share the Strings of the names they know.
class SharingParser : public XmlParser {
public:
    using XmlParser::XmlParser;
    String makeString(int start) override {
        // The length is tested first, so memcmp reads exactly the four bytes that are there. The
        // text in question runs from start to the end of what has been collected.
        if (textLength() - start == 4 && std::memcmp(textBytes() + start, "item", 4) == 0) {
            // The result is dropped, but the base version still runs, so anything else it does
            // happens for known names too.
            XmlParser::makeString(start);
            return m_item;
        }
        return XmlParser::makeString(start);
    }
    String m_item = String("item");
};

TEST(XmlParserTest, MakeStringIsTheOneWayBytesBecomeStrings) {
    // Uses one word as element name, attribute name, value and text, so that each of the four has
    // to pass through the override.
    const std::string doc = "<item item=\"item\">item</item>";
    ByteArrayInputStream source(bytesOf(doc), int(doc.size()));
    SharingParser parser(&source);
    ASSERT_EQ(parser.next(), XmlParser::START_TAG);
    // Compares pointers, not characters: only the shared m_item can give the same address.
    EXPECT_EQ(parser.getName().text(), parser.m_item.text());
    EXPECT_EQ(parser.getAttributeName(0).text(), parser.m_item.text());
    EXPECT_EQ(parser.getAttributeValue(0).text(), parser.m_item.text());
    ASSERT_EQ(parser.next(), XmlParser::TEXT);
    EXPECT_EQ(parser.makeString(0).text(), parser.m_item.text());
}

class Utf8Probe : public XmlParser {
public:
    // Makes decodeUtf8 callable on plain bytes, without a stream or a document.
    static String decode(const std::string& bytes) { return decodeUtf8(bytesOf(bytes), int(bytes.size())); }
};

TEST(XmlParserTest, DecodesUtf8AsStringBufferDoes) {
    // The seed is fixed and the standard defines the sequence of mt19937, so the round number
    // printed on failure is enough to find the same input again.
    std::mt19937 random(21);
    // Whole characters of one to four bytes are mixed with stray and cut-off ones. Chance
    // neighbours matter too: "\xc3" followed by "\x80" forms a valid character, while "\xc3"
    // followed by "a" does not.
    const char pieces[][5] = {"a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\x80", "\xff", "\xc3", "\xe2\x82", "\xf5"};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        const int n = int(random() % 400);
        for (int i = 0; i < n; ++i) {
            bytes += pieces[random() % 9];
        }
        const String expected = StringBuffer::fromUtf8(bytes.data(), int(bytes.size())).toString();
        ASSERT_TRUE(Utf8Probe::decode(bytes).equals(expected)) << round;
    }
}

// Random well-formed documents inside what both readers accept: unique attribute names, no
// entities, no carriage returns, nothing but the root at the top level.
class DocumentGenerator {
public:
    explicit DocumentGenerator(unsigned seed) : m_random(seed) {}

    std::string document() {
        std::string doc = m_random() % 2 ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" : "";
        element(doc, 1);
        return doc;
    }

private:
    // Gives 0 to n - 1, so n must be above 0.
    int pick(int n) { return int(m_random() % unsigned(n)); }

    // The first part always begins with an ASCII character, because XmlParser refuses names that
    // start with any other. The prefix in "n:s" needs no declaration, as XML_ParserCreate sets up
    // expat without namespace processing.
    std::string name() {
        static const char* first[] = {"a", "item", "Title", "_x", "r\xc3\xa9", "n:s"};
        static const char* rest[] = {"", "1", "-b", ".c", "_d", "\xc3\xa9", "long"};
        return std::string(first[pick(6)]) + rest[pick(7)] + (pick(3) == 0 ? rest[pick(7)] : "");
    }

    // There is no "<", "&" or ">" among the pieces, so plain text can't form markup or the
    // forbidden "]]>". Carriage returns and entities are left out because the two readers differ
    // on them: expat resolves entities and turns \r\n into \n, while XmlParser keeps entities as
    // written and gives \r.
    std::string text() {
        static const char* pieces[] = {"news ", "x", " ", "\n", "\t", "\xc3\xa9", "\xe2\x82\xac", "'", "\"", "]", "]]", "0"};
        std::string t;
        for (int i = 1 + pick(6); i > 0; --i) {
            t += pieces[pick(12)];
        }
        return t;
    }

    void element(std::string& doc, int depth) {
        const std::string n = name();
        doc += "<" + n;
        const int attributes = pick(12);
        for (int i = 0; i < attributes; ++i) {
            const char quote = pick(2) ? '"' : '\'';
            std::string value = pick(4) ? "v" + std::to_string(pick(1000)) : "\xc3\xa9 > x";
            // Adds the quote that does not delimit the value, so both readers must take it as
            // data.
            value += quote == '"' ? "'" : "\"";
            // The index in the name keeps attribute names unique; expat refuses a document that
            // repeats one.
            doc += (pick(3) ? " " : "\n  ") + std::string("k") + std::to_string(i) + "=" + quote + value + quote;
        }
        if (pick(5) == 0) {
            doc += pick(2) ? "/>" : " />";
            return;
        }
        doc += ">";
        // Elements at depth 12 get no children, which keeps documents below the 16 levels at which
        // XmlParser fails.
        const int children = depth < 12 ? pick(6) : 0;
        for (int i = 0; i < children; ++i) {
            switch (pick(6)) {
            case 0:
                doc += "<!-- note " + std::to_string(i) + " -->";
                break;
            case 1:
                // These characters would be markup outside CDATA. They also stand between a text
                // that ends in "]]" and the real terminator.
                doc += "<![CDATA[" + text() + "<&>]]>";
                break;
            case 2:
                doc += "<?proc data?>";
                break;
            case 3:
                doc += text();
                break;
            // Takes the values 4 and 5, so about one child in three is a nested element.
            default:
                element(doc, depth + 1);
            }
        }
        doc += "</" + n + (pick(4) ? ">" : " >");
    }

    std::mt19937 m_random;
};

struct ExpatEvents {
    std::string out;
    // Expat may report one stretch of text in several calls, for example around a comment or a
    // line feed, where XmlParser gives a single event. The pieces are gathered here until the next
    // tag.
    std::string pendingText;

    void flush() {
        if (!pendingText.empty()) {
            out += (out.empty() ? "" : " ") + ("T:" + visible(pendingText));
            pendingText.clear();
        }
    }
    void add(const std::string& item) {
        // The text came before this item, so it has to be written first. Adding the final "D"
        // flushes trailing text the same way.
        flush();
        out += (out.empty() ? "" : " ") + item;
    }
};

std::string expatEventsOf(const std::string& doc) {
    ExpatEvents events;
    XML_Parser parser = XML_ParserCreate("UTF-8");
    // Expat takes plain function pointers, so the handlers can't capture anything and get the
    // event list through this pointer.
    XML_SetUserData(parser, &events);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto* e = static_cast<ExpatEvents*>(data);
            std::string item = std::string("S:") + name;
            if (attributes[0] != nullptr) {
                item += '[';
                // Names and values alternate and a null ends the list: for x="1" y="2" it holds x,
                // 1, y, 2, null.
                for (int i = 0; attributes[i] != nullptr; i += 2) {
                    item += (i ? "," : "") + std::string(attributes[i]) + "=" + attributes[i + 1];
                }
                item += ']';
            }
            e->add(item);
        },
        [](void* data, const XML_Char* name) { static_cast<ExpatEvents*>(data)->add(std::string("E:") + name); });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
        // The characters are not zero-terminated, so the length must be used.
        static_cast<ExpatEvents*>(data)->pendingText.append(s, size_t(len));
    });
    // The final argument marks this as the last of the input, which makes expat report an
    // unfinished document as an error.
    const bool ok = XML_Parse(parser, doc.data(), int(doc.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);
    events.add("D");
    // This text matches no event list, so a generated document that is not well-formed shows up as
    // a failed comparison.
    return ok ? events.out : "expat refused the document";
}

TEST(XmlParserTest, AgreesWithExpatOnGeneratedDocuments) {
    DocumentGenerator generator(31);
    for (int round = 0; round < 400; ++round) {
        const std::string doc = generator.document();
        if (round % 20 == 0) {
            testsupport::saveFuzzSeed("xml", doc);
        }
        const std::string expected = expatEventsOf(doc);
        ASSERT_EQ(eventsOf(doc), expected) << doc;
        // The second pass uses a 7-byte read buffer, so generated names and values get split
        // across refills as well.
        ASSERT_EQ(eventsOf(doc, 7), expected) << doc;
    }
}

}  // namespace
