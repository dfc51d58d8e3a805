#include "platform/os/DisplayOrientation.h"
#include "platform/os/ProvisioningQuery.h"
#include "platform/os/RadioInterface.h"
#include "platform/os/TelephonyLine.h"

#include <gtest/gtest.h>

namespace {

void noAnswer(uint32_t, int32_t, const void*, uint32_t, uint32_t) {}
void noNotification(uint32_t, const void*, uint32_t, uint32_t) {}

void expectNothingAvailable() {
    EXPECT_EQ(RadioInterface::initialize(1, &noAnswer, &noNotification, 0xFFFFFFFF, 0), 0u);
    EXPECT_EQ(RadioInterface::vendorRequest(1, "x", 1), RadioInterface::NotAvailable);
    EXPECT_EQ(RadioInterface::deinitialize(1), RadioInterface::NotAvailable);

    LineGeneralInfo info;
    info.record.assign(8, 1);
    info.subscriberNumberSize = 4;
    EXPECT_FALSE(TelephonyLine::generalInfo(u"Bootstrap", &info));
    EXPECT_TRUE(info.record.empty()) << "a failed exchange leaves no record behind";
    EXPECT_EQ(info.subscriberNumberSize, 0u);

    std::u16string answer = u"left over";
    EXPECT_FALSE(ProvisioningQuery::query(u"<wap-provisioningdoc/>", &answer));
    EXPECT_EQ(answer, u"");

    int window = 0;
    EXPECT_EQ(DisplayOrientation::windowProcessId(&window), 0u);
    EXPECT_EQ(DisplayOrientation::foregroundProcessId(), 0u);
    DisplayOrientation::Angle angle = DisplayOrientation::Angle::Deg90;
    EXPECT_FALSE(DisplayOrientation::current(&angle));
    EXPECT_FALSE(DisplayOrientation::change(DisplayOrientation::Angle::Deg180));
}

TEST(PhoneLayersTest, ADesktopHasNoRadioTelephonyProvisioningOrDisplayRotation) { expectNothingAvailable(); }

struct Radio : RadioInterface::Operations {
    uintptr_t initialize(uint32_t port, RadioInterface::ResultCallback, RadioInterface::NotifyCallback, uint32_t,
                         uint32_t) override {
        return 100 + port;
    }
    int32_t vendorRequest(uintptr_t, const void*, uint32_t size) override { return static_cast<int32_t>(size); }
    int32_t deinitialize(uintptr_t) override { return 0; }
};

// A line whose exchange fails half way, having written into the record.
struct BrokenLine : TelephonyLine::Operations {
    bool generalInfo(const std::u16string&, LineGeneralInfo* info) override {
        info->record.assign(20, 0xAB);
        info->serialNumberSize = 40;
        return false;
    }
};

// A processor that fails after writing part of its answer.
struct BrokenProcessor : ProvisioningQuery::Operations {
    bool query(const std::u16string&, std::u16string* result) override {
        *result = u"<wap-prov";
        return false;
    }
};

struct Display : DisplayOrientation::Operations {
    uint32_t windowProcessId(void*) override { return 7; }
    uint32_t foregroundProcessId() override { return 7; }
    bool current(DisplayOrientation::Angle* angle) override {
        *angle = DisplayOrientation::Angle::Deg270;
        return true;
    }
    bool change(DisplayOrientation::Angle) override { return true; }
};

TEST(PhoneLayersTest, OperationsPutInTheLayersPlaceAnswerUntilTheyAreWithdrawn) {
    Radio radio;
    BrokenLine line;
    BrokenProcessor processor;
    Display display;
    RadioInterface::use(&radio);
    TelephonyLine::use(&line);
    ProvisioningQuery::use(&processor);
    DisplayOrientation::use(&display);

    EXPECT_EQ(RadioInterface::initialize(3, &noAnswer, &noNotification, 0, 0), 103u);
    EXPECT_EQ(RadioInterface::vendorRequest(103, "abcd", 4), 4);
    EXPECT_EQ(RadioInterface::deinitialize(103), 0);
    LineGeneralInfo info;
    EXPECT_FALSE(TelephonyLine::generalInfo(u"Bootstrap", &info));
    EXPECT_TRUE(info.record.empty()) << "what a failed exchange wrote is not kept";
    EXPECT_EQ(info.serialNumberSize, 0u);
    std::u16string answer;
    EXPECT_FALSE(ProvisioningQuery::query(u"<wap-provisioningdoc/>", &answer));
    EXPECT_EQ(answer, u"") << "what a failed query wrote is not kept";
    int window = 0;
    EXPECT_EQ(DisplayOrientation::windowProcessId(&window), 7u);
    DisplayOrientation::Angle angle = DisplayOrientation::Angle::Deg0;
    EXPECT_TRUE(DisplayOrientation::current(&angle));
    EXPECT_EQ(angle, DisplayOrientation::Angle::Deg270);
    EXPECT_TRUE(DisplayOrientation::change(DisplayOrientation::Angle::Deg0));

    RadioInterface::use(nullptr);
    TelephonyLine::use(nullptr);
    ProvisioningQuery::use(nullptr);
    DisplayOrientation::use(nullptr);
    expectNothingAvailable();
}

}  // namespace
