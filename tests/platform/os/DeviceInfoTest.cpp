#include "platform/os/DeviceInfo.h"
#include "platform/os/SpecialFolders.h"

#include "tests/platform/os/OsTestFolders.h"

#include <gtest/gtest.h>

namespace {

TEST(DeviceInfo, TimeZoneIsTheStandardOffsetInWholeHoursTowardZero) {
    struct Case {
        const char* tz;
        int hours;
    };
    const Case cases[] = {
        {"EST5EDT", -5},   {"<+0530>-5:30", 5}, {"UTC0", 0},         {"JST-9", 9},
        {"NST3:30NDT", -3}, {"<+1345>-13:45", 13}, {"<-11>11", -11}, {"CET-1CEST,M3.5.0,M10.5.0/3", 1},
    };
    for (const Case& c : cases) {
        ostest::ScopedVariable tz("TZ", c.tz);
        EXPECT_EQ(DeviceInfo::timeZoneOffsetHours(), c.hours) << c.tz;
    }
}

TEST(DeviceInfo, DeviceProfilesParseAsTypeAndVersion) {
    struct Case {
        const char* text;
        const char* type;
        int major;
        int minor;
    };
    const Case cases[] = {
        {"PocketPC 5.2", "PocketPC", 5, 2},
        {"SmartPhone 4.21", "SmartPhone", 4, 21},
        {"Some Phone 6.0", "Some Phone", 6, 0},
        {"PocketPC", "PocketPC", 0, 0},
        {"PocketPC x.y", "PocketPC x.y", 0, 0},
    };
    for (const Case& c : cases) {
        DeviceProfile profile = DeviceInfo::parseProfile(c.text);
        EXPECT_EQ(profile.platformType, c.type) << c.text;
        EXPECT_EQ(profile.major, c.major) << c.text;
        EXPECT_EQ(profile.minor, c.minor) << c.text;
    }
    ostest::ScopedVariable unset("TOLVANE_DEVICE_PROFILE", nullptr);
    EXPECT_EQ(DeviceInfo::deviceProfile("SmartPhone 5.1").platformType, "SmartPhone");
    ostest::ScopedVariable set("TOLVANE_DEVICE_PROFILE", "Desk 6.5");
    EXPECT_EQ(DeviceInfo::deviceProfile("SmartPhone 5.1").major, 6);
}

TEST(DeviceInfo, OemTextAndContactsComeFromTheHost) {
    std::string oem = DeviceInfo::oemText();
    EXPECT_FALSE(oem.empty());
    EXPECT_LE(oem.size(), 128u);
    {
        ostest::ScopedVariable none("TOLVANE_PHONE_NUMBER", nullptr);
        EXPECT_EQ(DeviceInfo::configuredPhoneNumber(), "");
    }
    ostest::ScopedVariable email("EMAIL", "Ann <ann@example.com>");
    EXPECT_EQ(DeviceInfo::emailFromEnvironment(), "Ann <ann@example.com>");
}

TEST(SpecialFolders, CardsAreFoldersUnderTheConfiguredRoot) {
    ostest::ScopedVariable root("TOLVANE_CARD_ROOT", "/mnt/cards");
    EXPECT_EQ(SpecialFolders::storageCardFolder("Storage Card"), "/mnt/cards/Storage Card");
    for (const char* bad : {"", ".", "..", "../etc", "a/b"}) {
        EXPECT_EQ(SpecialFolders::storageCardFolder(bad), "") << bad;
    }
}

TEST(SpecialFolders, ApplicationDataIsTheDataHomeMadeWhenMissing) {
    std::filesystem::path data = ostest::freshFolder("special-data") / "share";
    ostest::ScopedVariable variable("XDG_DATA_HOME", data.c_str());
    EXPECT_EQ(SpecialFolders::applicationData(), data.string());
    EXPECT_TRUE(std::filesystem::is_directory(data));
}

}  // namespace
