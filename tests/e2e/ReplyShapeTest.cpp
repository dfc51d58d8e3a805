// The stand-in server's reply documents against the protocol's hand-written reply fixtures: every
// element and attribute the server sends must appear in some fixture document the parser tests
// read, so the server and the parser cannot merely agree with each other on an invented shape.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "StandInProcess.h"
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"
#include "platform/core/XmlParser.h"

namespace {

using Vocabulary = std::map<std::string, std::set<std::string>>;

// The text of every string literal in a C++ source, escapes of quotes and backslashes undone.
std::string literalText(const std::string& source) {
    std::string out;
    size_t at = 0;
    while ((at = source.find('"', at)) != std::string::npos) {
        if (at > 0 && source[at - 1] == '\'') {  // the character literal '"'
            ++at;
            continue;
        }
        ++at;
        while (at < source.size() && source[at] != '"' && source[at] != '\n') {
            if (source[at] == '\\' && at + 1 < source.size()) {
                ++at;
            }
            out += source[at++];
        }
        out += '\n';
        ++at;
    }
    return out;
}

bool nameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
}

// Element names and the attribute names seen with each, from the start tags written in text.
void collectTags(const std::string& text, Vocabulary& vocabulary) {
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        size_t end = at + 1;
        if (end >= text.size() || !std::isalpha(static_cast<unsigned char>(text[end]))) {
            continue;
        }
        while (end < text.size() && nameChar(text[end])) {
            ++end;
        }
        std::string name = text.substr(at + 1, end - at - 1);
        std::set<std::string>& attributes = vocabulary[name];
        // Attributes up to the tag's end: name="value" pairs.
        size_t close = text.find('>', end);
        if (close == std::string::npos) {
            continue;
        }
        std::string inside = text.substr(end, close - end);
        for (size_t eq = inside.find("=\""); eq != std::string::npos; eq = inside.find("=\"", eq + 2)) {
            size_t start = eq;
            while (start > 0 && nameChar(inside[start - 1])) {
                --start;
            }
            if (start < eq) {
                attributes.insert(inside.substr(start, eq - start));
            }
            size_t valueEnd = inside.find('"', eq + 2);
            if (valueEnd == std::string::npos) {
                break;
            }
            eq = valueEnd - 1;
        }
    }
}

Vocabulary fixtureVocabulary() {
    Vocabulary vocabulary;
    const std::filesystem::path folder = std::filesystem::path(TOLVANE_SOURCE_DIR) / "tests/data/protocol";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".cpp" && extension != ".h") {
            continue;
        }
        std::ifstream file(entry.path());
        std::stringstream source;
        source << file.rdbuf();
        collectTags(literalText(source.str()), vocabulary);
    }
    return vocabulary;
}

// Elements whose children are rich text the reader keeps as written, not reply elements.
bool holdsMarkup(const std::string& name) {
    return name == "description";
}

// What of document the fixtures do not show: "element" or "element@attribute", once each.
std::set<std::string> unknownShapes(const std::string& document, const Vocabulary& vocabulary) {
    std::set<std::string> unknown;
    ByteArrayInputStream stream(reinterpret_cast<const uint8_t*>(document.data()), static_cast<int>(document.size()));
    XmlParser parser(&stream);
    int markupDepth = 0;
    for (int event = parser.next(); event != XmlParser::END_DOCUMENT; event = parser.next()) {
        if (event == XmlParser::END_TAG && markupDepth > 0 && parser.depth() < markupDepth) {
            markupDepth = 0;
        }
        if (event != XmlParser::START_TAG || markupDepth > 0) {
            continue;
        }
        const std::string name = toUtf8(parser.getName());
        auto known = vocabulary.find(name);
        if (known == vocabulary.end()) {
            unknown.insert(name);
        } else {
            for (int i = 0; i < parser.attributeCount(); ++i) {
                const std::string attribute = toUtf8(parser.getAttributeName(i));
                if (known->second.count(attribute) == 0) {
                    unknown.insert(name + "@" + attribute);
                }
            }
        }
        if (holdsMarkup(name) && !parser.isEmptyElement()) {
            markupDepth = parser.depth();
        }
    }
    return unknown;
}

// Shapes the server sends as the reader's protocol describes them that no protocol fixture
// shows yet: a compressed description's "c" and a placed ad's "alttext". Tolerated by the
// ordinary check and asserted absent by the disabled one until the fixtures carry them.
const std::set<std::string> NotYetInFixtures = {"description@c", "alttext"};

std::string joined(const std::set<std::string>& items, const std::set<std::string>& tolerated) {
    std::string out;
    for (const std::string& item : items) {
        if (tolerated.count(item) == 0) {
            out += (out.empty() ? "" : ", ") + item;
        }
    }
    return out;
}

std::string post(StandInProcess& server, const std::string& service, const std::string& form) {
    const std::string request = "POST " + service +
                                "pl=wm&device=test&v=2.6.0&br=.PLGN&dist= HTTP/1.0\r\n"
                                "Content-Type: application/x-www-form-urlencoded; charset=utf-8\r\n"
                                "Content-Length: " +
                                std::to_string(form.size()) + "\r\n\r\n" + form;
    return server.exchange(request);
}

TEST(StandInReplies, FixturesOfTheProtocolAreReadable) {
    const Vocabulary vocabulary = fixtureVocabulary();
    // The fixtures carry at least the reply root, channels and their items.
    for (const char* name : {"tolvfeed", "channel", "item", "error", "remain"}) {
        EXPECT_TRUE(vocabulary.count(name)) << name;
    }
}

void checkEveryReply(const std::set<std::string>& tolerated) {
    const Vocabulary vocabulary = fixtureVocabulary();
    StandInProcess server;
    struct Case {
        const char* what;
        const char* service;
        const char* form;
        const char* fault;  // scripted before the request, or null
    };
    const Case cases[] = {
        {"a guest's feed reply: directory, channels, items, enclosures, feed ads", "/tolvfeed/rss?", "&maxsize=500",
         nullptr},
        {"a paged feed reply's first page", "/tolvfeed/rss?", "&maxsize=1", nullptr},
        {"client settings", "/tolvfeed/client?", "", nullptr},
        {"the category tree", "/tolvfeed/browser?", "", nullptr},
        {"feed search results", "/tolvfeed/search?", "&q=harbour", nullptr},
        {"an image", "/tolvfeed/image?", "&url=http%3A%2F%2Fpictures.sample.test%2Flighthouse.png&w=40", nullptr},
        {"favicons", "/tolvfeed/image?", "&fav=1&url=http%3A%2F%2Fa.sample.test%2F", nullptr},
        {"placed ads", "/adserver/ads?", "&tab=News", nullptr},
        {"a scripted error document", "/tolvfeed/rss?", "", R"([{"kind": "error", "text": "Closed for repairs."}])"},
        {"a refused account", "/tolvfeed/newUser?", "&unique=abc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault != nullptr) {
            server.script(c.fault);
        }
        const std::string reply = post(server, c.service, c.form);
        ASSERT_EQ(reply.compare(0, 12, "HTTP/1.0 200"), 0) << reply.substr(0, 200);
        const std::string body = StandInProcess::bodyOf(reply);
        ASSERT_NE(body.find("<tolvfeed"), std::string::npos) << body.substr(0, 200);
        try {
            EXPECT_EQ(joined(unknownShapes(body, vocabulary), tolerated), "") << body.substr(0, 300);
        } catch (const Exception& failure) {
            ADD_FAILURE() << "not well formed: " << toUtf8(failure.message());
        }
    }
}

TEST(StandInReplies, EveryReplyUsesOnlyElementsAndAttributesTheFixturesShow) {
    checkEveryReply(NotYetInFixtures);
}

// Passes once the protocol's fixtures show every shape above.
TEST(StandInReplies, DISABLED_ProtocolFixturesShowEveryShapeTheServerSends) {
    checkEveryReply({});
}

}  // namespace
