// The ESN and IMSI read from the telephony line's general information record: the library's code
// over a stand-in line that hands over a record the test lays out, or damages.
#include "phonid/Phonid.h"
#include "tests/phonid/PhonidLibrary.h"
#include "tests/phonid/StandInLayers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using phonidtest::Buffer;
using phonidtest::StandInLine;

const std::u16string Serial = u"A10000009296F2";
const std::u16string Subscriber = u"310150123456789";

// A buffer filled with '#', so a test sees what a getter wrote and what it left.
struct MarkedBuffer {
    char16_t units[300];
    MarkedBuffer() { std::fill(std::begin(units), std::end(units), u'#'); }
    std::u16string text() const { return std::u16string(units, std::find(units, units + 300, 0)); }
};

class TelephonyRecordTest : public phonidtest::PhonidTest {
protected:
    std::u16string esn() {
        MarkedBuffer buffer;
        GetESN(buffer.units, 256);
        return buffer.text();
    }
    std::u16string imsi() {
        MarkedBuffer buffer;
        GetIMSI(buffer.units, 256);
        return buffer.text();
    }
};

TEST_F(TelephonyRecordTest, TheEsnIsTheSerialNumberAndTheImsiTheSubscriberNumber) {
    StandInLine line;
    line.info = phonidtest::lineRecord(Serial, Subscriber);
    EXPECT_EQ(esn(), Serial);
    EXPECT_EQ(imsi(), Subscriber);
    EXPECT_EQ(line.asked(), (std::vector<std::u16string>{u"Bootstrap", u"Bootstrap"}));

    // Copied only when the number and its zero fit.
    MarkedBuffer small;
    GetIMSI(small.units, 15);
    EXPECT_EQ(small.units[0], u'#');
    MarkedBuffer exact;
    GetIMSI(exact.units, 16);
    EXPECT_EQ(exact.text(), Subscriber);
    EXPECT_EQ(exact.units[16], u'#') << "nothing past the number's zero";
}

TEST_F(TelephonyRecordTest, AnEsnInTheHandsetRegistryLeavesTheLineAlone) {
    phonidtest::storeHandsetValue(u"MEID", u"A0000012345678");
    StandInLine line;
    line.info = phonidtest::lineRecord(Serial, Subscriber);
    EXPECT_EQ(esn(), u"A0000012345678");
    EXPECT_TRUE(line.asked().empty());
}

TEST_F(TelephonyRecordTest, AShortOrDamagedRecordGivesAnEmptyNumberNeverPartOfOne) {
    struct Case {
        const char* what;
        std::function<void(LineGeneralInfo&)> damage;
        std::u16string esn;
        std::u16string imsi;
    };
    const std::u16string longNumber(300, u'7');
    const Case cases[] = {
        {"a whole record", [](LineGeneralInfo&) {}, Serial, Subscriber},
        // The serial number stays only when the record's size is its text and zero exactly; the
        // subscriber number is taken up to its zero whatever the size.
        {"a serial size one character too large", [](LineGeneralInfo& i) { i.serialNumberSize += 2; }, u"",
         Subscriber},
        {"a serial number without its zero", [](LineGeneralInfo& i) { i.serialNumberSize -= 2; }, u"", Subscriber},
        {"a subscriber field with room to spare",
         [](LineGeneralInfo& i) {
             i.record.resize(i.record.size() + 20, 0);
             i.subscriberNumberSize += 20;
         },
         Serial, Subscriber},
        {"a subscriber number without its zero", [](LineGeneralInfo& i) { i.subscriberNumberSize -= 2; }, Serial,
         Subscriber},
        {"a record cut inside the subscriber number",
         [](LineGeneralInfo& i) { i.record.resize(i.record.size() - 6); }, Serial, u""},
        {"a serial field past the record's end",
         [](LineGeneralInfo& i) { i.serialNumberOffset = static_cast<uint32_t>(i.record.size()) - 4; }, u"",
         Subscriber},
        {"an offset and size that wrap around",
         [](LineGeneralInfo& i) {
             i.subscriberNumberOffset = 0xFFFFFFF0u;
             i.subscriberNumberSize = 0x20;
         },
         Serial, u""},
        {"an empty subscriber field", [](LineGeneralInfo& i) { i.subscriberNumberSize = 0; }, Serial, u""},
        {"a field size that ends inside a character",
         [](LineGeneralInfo& i) {
             i.serialNumberSize -= 3;
             i.subscriberNumberSize -= 3;
         },
         u"", u""},
        {"a subscriber number longer than any number",
         [&](LineGeneralInfo& i) { i = phonidtest::lineRecord(longNumber, longNumber); }, u"", u""},
        {"an empty record", [](LineGeneralInfo& i) { i.record.clear(); }, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInLine line;
        line.info = phonidtest::lineRecord(Serial, Subscriber);
        c.damage(*line.info);
        EXPECT_EQ(esn(), c.esn);
        EXPECT_EQ(imsi(), c.imsi);
    }
}

TEST_F(TelephonyRecordTest, WithoutATelephonyLineBothNumbersAreEmpty) {
    StandInLine line;
    MarkedBuffer esnBuffer;
    GetESN(esnBuffer.units, 256);
    MarkedBuffer imsiBuffer;
    GetIMSI(imsiBuffer.units, 256);
    // An empty text is written: the zero, and nothing after it.
    for (const MarkedBuffer* buffer : {&esnBuffer, &imsiBuffer}) {
        EXPECT_EQ(buffer->units[0], 0);
        EXPECT_EQ(buffer->units[1], u'#');
    }
    EXPECT_EQ(line.asked().size(), 2u);
}

}  // namespace
