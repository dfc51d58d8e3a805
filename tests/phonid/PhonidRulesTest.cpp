#include "phonid/PhonidRules.h"

#include <gtest/gtest.h>

namespace {

// Precedence matters when a text holds several names: "Moto Palm Treo" is SerialPort although Palm
// and Treo alone mean Provisioning. Matching respects case, so "moto" falls through to Radio like
// any unknown text.
TEST(PhonidRulesTest, TheOemTextNamesTheFamilyInAFixedOrder) {
    struct Case {
        const char16_t* oem;
        PhonidRules::Family family;
    };
    const Case cases[] = {
        {u"Moto Q", PhonidRules::SerialPort},
        {u"Moto Palm Treo", PhonidRules::SerialPort},
        {u"Palm Treo 700", PhonidRules::Provisioning},
        {u"Treo 750", PhonidRules::Provisioning},
        {u"Palm", PhonidRules::Provisioning},
        {u"Maker SPH-i325", PhonidRules::Stellib},
        {u"SPH-i325 SPH-i350", PhonidRules::Stellib},
        {u"SPH-i350", PhonidRules::UrilStellib},
        {u"moto", PhonidRules::Radio},
        {u"", PhonidRules::Radio},
        {u"Linux 6.1.0 x86_64", PhonidRules::Radio},
    };
    for (const Case& c : cases) {
        // The iterator range narrows each UTF-16 unit to a char for the failure message, which is
        // enough for these ASCII texts.
        EXPECT_EQ(PhonidRules::deviceFamily(c.oem), c.family) << std::string(c.oem, c.oem + std::u16string(c.oem).size());
    }
}

TEST(PhonidRulesTest, TheProvisioningReplyGivesTheQuotedUserName) {
    struct Case {
        const char16_t* reply;
        const char16_t* nai;
    };
    const Case cases[] = {
        {u"<wap-provisioningdoc><characteristic type=\"CM_PPPEntries\"><characteristic type=\"Power Vision\">"
         u"<parm name=\"UserName\" value=\"user@pcs.example\"/></characteristic></characteristic>"
         u"</wap-provisioningdoc>",
         u"user@pcs.example"},
        // A quotation mark inside the value that is not followed by "/>" belongs to it.
        {u"<parm value=\"a\"b\"/>", u"a\"b"},
        {u"<parm value=\"\"/>", u""},
        {u"<parm value=\"unterminated", u""},
        {u"<parm name=\"UserName\" />", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhonidRules::naiFromProvisioningReply(c.reply), c.nai);
    }
    // A 400-unit value is cut to 255 units, not rejected.
    EXPECT_EQ(PhonidRules::naiFromProvisioningReply(u"value=\"" + std::u16string(400, u'v') + u"\"/>").size(), 255u);
}

TEST(PhonidRulesTest, MeidTextIsZeroPaddedLowerCaseHex) {
    // The first number fills six digits and the second eight: 0xA1 gives 0000a1, 0x1B2C3D gives
    // 001b2c3d.
    EXPECT_EQ(PhonidRules::meidText(0xA1, 0x1B2C3D), u"0000a1001b2c3d");
    EXPECT_EQ(PhonidRules::meidText(0, 0), u"00000000000000");
    EXPECT_EQ(PhonidRules::meidText(0xFFFFFF, 0xFFFFFFFF), u"ffffffffffffff");
}

TEST(PhonidRulesTest, NarrowTextIsDecodedAndBoundedByItsSize) {
    EXPECT_EQ(PhonidRules::fromAnsi("plain", 100), u"plain");
    EXPECT_EQ(PhonidRules::fromAnsi("plain", 3), u"pla");
    // The size admits all five bytes, but decoding stops at the embedded zero after two.
    EXPECT_EQ(PhonidRules::fromAnsi("ab\0cd", 5), u"ab");
    EXPECT_EQ(PhonidRules::fromAnsi("\xe2\x82\xac \xf0\x9f\x93\xb1", 100), u"\u20ac \U0001F4F1");
    // Bytes that are no valid sequence (a lone lead, an overlong form, a cut sequence) stand for themselves.
    EXPECT_EQ(PhonidRules::fromAnsi("\xe9t\xe9", 100), u"\u00e9t\u00e9");
    EXPECT_EQ(PhonidRules::fromAnsi("\xc0\xaf", 100), u"\u00c0\u00af");
    EXPECT_EQ(PhonidRules::fromAnsi("\xe2\x82", 100), u"\u00e2\u0082");
    EXPECT_EQ(PhonidRules::fromAnsi(nullptr, 100), u"");
}

TEST(PhonidRulesTest, SensorOrientationsMapToDisplayRotations) {
    using Angle = DisplayOrientation::Angle;
    EXPECT_EQ(PhonidRules::sensorAngle(0), Angle::Deg90);
    EXPECT_EQ(PhonidRules::sensorAngle(1), Angle::Deg270);
    EXPECT_EQ(PhonidRules::sensorAngle(2), Angle::Deg0);
    EXPECT_EQ(PhonidRules::sensorAngle(3), Angle::Deg180);
    // Values above 3 give no angle; 4 does not wrap round to 0.
    EXPECT_FALSE(PhonidRules::sensorAngle(4).has_value());
    EXPECT_FALSE(PhonidRules::sensorAngle(0xFFFF).has_value());
}

}  // namespace
