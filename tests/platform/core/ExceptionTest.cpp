/*
 * Catches an Exception as std::exception and expects UTF-8 from what() but the original text from
 * message(); U+1F600 becomes four bytes, F0 9F 98 80, and a default String gives "".
 */
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Exception, CarriesItsTextAndAUtf8Copy) {
    try {
        throw Exception(String(u"GZIPInputStream: bad block \u00E9 \U0001F600"));
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "GZIPInputStream: bad block \xC3\xA9 \xF0\x9F\x98\x80");
        const auto* ours = dynamic_cast<const Exception*>(&e);
        ASSERT_NE(ours, nullptr);
        EXPECT_TRUE(ours->message().equals(u"GZIPInputStream: bad block \u00E9 \U0001F600"));
    }
    Exception empty{String()};
    EXPECT_EQ(std::string(empty.what()), "");
}

}  // namespace
