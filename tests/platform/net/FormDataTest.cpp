#include "platform/core/Utf8.h"
#include "platform/net/FormData.h"

#include <gtest/gtest.h>

namespace {

std::string bytesOf(const FormData& form) {
    std::unique_ptr<std::uint8_t[]> bytes;
    int n = form.getBytes(bytes);
    return n == 0 ? std::string() : std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(n));
}

}  // namespace

TEST(FormDataTest, WritesPairsEachBeginningWithAnAmpersand) {
    FormData form;
    form.add(u"name", String(u"a b&c"), true);
    form.add(u"raw", String(u"a b&c"), false);
    form.addNumber(u"pv", 2.0);
    form.addNumber(u"id", 1234567890123.0);
    form.addNumber(u"neg", -1.0);
    form.appendRaw(String(u"&maxsize=40&remain=x"));
    EXPECT_EQ(bytesOf(form), "&name=a+b%26c&raw=a b&c&pv=2&id=1234567890123&neg=-1&maxsize=40&remain=x");
}

TEST(FormDataTest, BytesAreUtf8AndAnEmptyBodyGivesNone) {
    FormData form;
    std::unique_ptr<std::uint8_t[]> untouched;
    EXPECT_EQ(form.getBytes(untouched), 0);
    EXPECT_EQ(untouched, nullptr);

    form.add(u"t", String(u"caf\u00e9 \u20ac"), false);
    form.add(u"e", String(u"caf\u00e9"), true);
    EXPECT_EQ(bytesOf(form), "&t=caf\xc3\xa9 \xe2\x82\xac&e=caf%c3%a9");
}

TEST(FormDataTest, CopiesRestoreASavedForm) {
    FormData form;
    form.add(u"a", String(u"1"), false);
    FormData saved = form;
    form.add(u"maxsize", String(u"40"), false);
    form = saved;
    EXPECT_EQ(bytesOf(form), "&a=1");
}
