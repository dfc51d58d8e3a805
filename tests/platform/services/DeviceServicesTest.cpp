/*
 * Checks the answers given about the device: platform name, the user's address and phone number,
 * link handling, system text and tick count. The pure functions are run over tables of cases, and
 * the others are steered through environment variables that ScopedVariable puts back. The phone
 * number is kept by the process once found, so the order of the steps in its test matters.
 */
#include "platform/services/DeviceServices.h"

#include "platform/core/Event.h"
#include "platform/core/Utf8.h"
#include "tests/platform/services/ServicesTestFolders.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

namespace {

using servicestest::ScopedVariable;

TEST(DeviceServices, PlatformNamesFollowTypeAndVersion) {
    struct Case {
        const char16_t* type;
        int major;
        int minor;
        const char16_t* name;
    };
    // The type is compared with its letter case, so "pocketpc" loses the PPC part just as an
    // unknown type does. Known versions map to a year, such as 5.2 to 2006, and others are written
    // out, so 6.5 gives "6_5".
    const Case cases[] = {
        {u"PocketPC", 5, 2, u"Win_PPC_2006"},    {u"SmartPhone", 4, 21, u"Win_Smart_2003_SE"},
        {u"PocketPC", 4, 20, u"Win_PPC_2003"},   {u"SmartPhone", 5, 1, u"Win_Smart_2005"},
        {u"Other", 6, 0, u"Win_6_0"},            {u"pocketpc", 5, 2, u"Win_2006"},
        {u"SmartPhone", 6, 5, u"Win_Smart_6_5"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(platformNameFor(String(c.type), c.major, c.minor).equals(c.name)) << toUtf8(String(c.name));
    }
    ScopedVariable unset("TOLVANE_DEVICE_PROFILE", nullptr);
    EXPECT_TRUE(platformName().equals(u"Win_PPC_2006")) << "the default profile is the phone the server expects";
    // The profile is the type, a space and major.minor. It takes effect although the name was
    // already asked for, so the name is not kept from the first call.
    ScopedVariable profile("TOLVANE_DEVICE_PROFILE", "SmartPhone 4.21");
    EXPECT_TRUE(platformName().equals(u"Win_Smart_2003_SE"));
    EXPECT_TRUE(deviceFamilyName().equals(u"wm"));
    EXPECT_TRUE(jpegTypeName().equals(u"jpeg"));
}

TEST(DeviceServices, TheOwnAddressIsTheFirstCandidateWithAnAtSign) {
    struct Case {
        std::vector<String> candidates;
        const char16_t* address;
    };
    // Text inside angle brackets is preferred, and a missing closing bracket means that the rest
    // is taken. A bracketed part without an at sign, as in "x <y>", does not count.
    const Case cases[] = {
        {{String(u"Ann Example <ann@example.com>")}, u"ann@example.com"},
        {{String(u"Work"), String(u"bob@example.org")}, u"bob@example.org"},
        {{String(u"Cut <cut@example.com")}, u"cut@example.com"},
        {{String(u"no address"), String(u"x <y>")}, u""},
        {{}, u""},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(extractEmailAddress(c.candidates).equals(c.address)) << toUtf8(String(c.address));
    }
    {
        ScopedVariable email("EMAIL", "Ann <ann@example.com>");
        EXPECT_TRUE(ownEmailAddress().equals(u"ann@example.com"));
    }
    ScopedVariable none("EMAIL", nullptr);
    EXPECT_TRUE(ownEmailAddress().isEmpty());
}

TEST(DeviceServices, ThePhoneNumberIsKeptOnceFound) {
    {
        ScopedVariable none("TOLVANE_PHONE_NUMBER", nullptr);
        // An empty result must not be kept, or the number set next would not be found.
        EXPECT_TRUE(phoneNumber().isEmpty());
    }
    ScopedVariable number("TOLVANE_PHONE_NUMBER", "+15550100");
    EXPECT_TRUE(phoneNumber().equals(u"+15550100"));
    ScopedVariable changed("TOLVANE_PHONE_NUMBER", "+15550199");
    EXPECT_TRUE(phoneNumber().equals(u"+15550100"));
}

TEST(DeviceServices, OnlyWebLinksAreOpenedAndWapLinksDoNothing) {
    EXPECT_FALSE(openUrl(String(u"wap://example.com/")));
    EXPECT_FALSE(openUrl(String(u"file:///etc/passwd")));
    // There is no result to check here, so the test only requires that the call returns.
    openUrlWithDeviceIds(String(u"wap://example.com/?a=1"));
}

TEST(DeviceServices, TheOemTextNamesTheKernelAndTheMachine) {
    utsname names{};
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(toUtf8(oemInfo()), std::string(names.sysname) + " " + names.release + " " + names.machine);
}

// The tick count is in milliseconds: a wait of 50 ms moves it by at least 50 and by far less
// than 50 seconds.
TEST(DeviceServices, TheTickCountCountsMilliseconds) {
    // Nothing signals this event, so the wait runs for its whole 50 ms.
    Event never;
    const uint32_t first = tickCount();
    ASSERT_EQ(never.wait(50), Event::TimedOut);
    // Unsigned subtraction stays right when the 32-bit counter wraps: from 4294967290 to 44 it
    // gives 50.
    const uint32_t elapsed = tickCount() - first;
    EXPECT_GE(elapsed, 50u);
    EXPECT_LT(elapsed, 50000u);
}

}  // namespace
