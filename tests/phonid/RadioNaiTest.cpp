// The identifier read through the radio interface, on a handset family that names no other way:
// the library's code over a stand-in radio that answers on a thread of its own.
#include "phonid/Phonid.h"
#include "tests/phonid/PhonidLibrary.h"
#include "tests/phonid/StandInLayers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using phonidtest::Buffer;
using phonidtest::StandInRadio;

// The request the library sends: the identifier's vendor-specific code and one parameter.
std::vector<uint8_t> identifierRequest() {
    const uint32_t words[2] = {3020, 1};
    std::vector<uint8_t> bytes(sizeof words);
    std::memcpy(bytes.data(), words, sizeof words);
    return bytes;
}

class RadioNaiTest : public phonidtest::PhonidTest {
protected:
    // The fixture's OEM text names no family with a way of its own, so discovery asks the radio.
    void TearDown() override {
        // Whatever a test left open is closed while its radio still stands in.
        Buffer rest;
        GetNAI(rest.units, 256);
    }
};

TEST_F(RadioNaiTest, TheRadiosAnswerBecomesTheIdentifierAndTheHandleIsClosedWhenItIsFetched) {
    StandInRadio radio;
    radio.answers = {std::string("user@radio.example")};
    radio.closeResult = -5;
    InitializeNAI();

    std::vector<StandInRadio::Opened> opened = radio.opened();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].port, 1u);
    EXPECT_EQ(opened[0].classes, 0xFFFFFFFFu);
    EXPECT_EQ(opened[0].param, 0x55AA55AAu);
    EXPECT_NE(opened[0].result, nullptr);
    EXPECT_NE(opened[0].notify, nullptr);
    auto requests = radio.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (const auto& [handle, data] : requests) {
        EXPECT_EQ(handle, 0x5Au);
        EXPECT_EQ(data, identifierRequest());
    }
    EXPECT_TRUE(radio.closed().empty()) << "the handle stays open until the identifier is fetched";

    ASSERT_TRUE(radio.waitForDeliveries(1));
    Buffer nai;
    EXPECT_EQ(GetNAI(nai.units, 256), -5) << "the close's result";
    EXPECT_EQ(nai.text(), u"user@radio.example");
    EXPECT_EQ(radio.closed(), std::vector<uintptr_t>{0x5A});

    Buffer again;
    EXPECT_EQ(GetNAI(again.units, 256), 0);
    EXPECT_EQ(again.text(), u"user@radio.example");
    EXPECT_EQ(radio.closed().size(), 1u) << "closed once";
}

TEST_F(RadioNaiTest, TheIdentifierIsTakenFromTheAnswersAsTheyArrive) {
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> answers;
        std::u16string nai;
    };
    const Case cases[] = {
        {"the first answer with data wins", {std::string("first@x"), std::string("second@x")}, u"first@x"},
        {"an answer without data is passed over", {std::nullopt, std::string("late@x")}, u"late@x"},
        {"an empty answer leaves room for the next", {std::string("", 1), std::string("next@x")}, u"next@x"},
        {"the text ends at its zero", {std::string("ab\0cd", 5)}, u"ab"},
        {"the host's code page", {std::string("\xc3\xa9t\xc3\xa9@x")}, u"\u00e9t\u00e9@x"},
        {"a long answer is cut to what the state holds", {std::string(300, 'n')}, std::u16string(255, u'n')},
        {"no answer", {}, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandInRadio radio;
        radio.answers = c.answers;
        InitializeNAI();
        ASSERT_TRUE(radio.waitForDeliveries(c.answers.size()));
        Buffer nai;
        EXPECT_EQ(GetNAI(nai.units, 256), 0);
        EXPECT_EQ(nai.text(), c.nai);
    }
}

TEST_F(RadioNaiTest, AnAnswerIsReadNoFurtherThanItsData) {
    // Five bytes of answer in a longer buffer, with no zero after them.
    StandInRadio radio;
    InitializeNAI();
    ASSERT_EQ(radio.opened().size(), 1u);
    const char bytes[] = {'a', 'b', 'c', '@', 'x', 'G', 'A', 'R', 'B', 'A', 'G', 'E'};
    radio.opened()[0].result(0, 1, bytes, 5, 0x55AA55AA);
    Buffer nai;
    GetNAI(nai.units, 256);
    EXPECT_EQ(nai.text(), u"abc@x");
}

TEST_F(RadioNaiTest, ABufferTooSmallKeepsTheRadioOpenUntilTheIdentifierIsTaken) {
    StandInRadio radio;
    radio.answers = {std::string("user@radio.example")};
    InitializeNAI();
    ASSERT_TRUE(radio.waitForDeliveries(1));
    Buffer nai;
    EXPECT_EQ(GetNAI(nai.units, 10), 18);
    EXPECT_EQ(nai.text(), u"");
    EXPECT_TRUE(radio.closed().empty());
    EXPECT_EQ(GetNAI(nai.units, 256), 0);
    EXPECT_EQ(nai.text(), u"user@radio.example");
    EXPECT_EQ(radio.closed().size(), 1u);
}

TEST_F(RadioNaiTest, WithoutARadioHandleNothingIsAskedOrClosed) {
    StandInRadio radio;
    radio.handles = {0};
    radio.answers = {std::string("never@x")};
    InitializeNAI();
    EXPECT_EQ(radio.opened().size(), 1u);
    EXPECT_TRUE(radio.requests().empty());
    Buffer nai;
    EXPECT_EQ(GetNAI(nai.units, 256), 0);
    EXPECT_EQ(nai.text(), u"");
    EXPECT_TRUE(radio.closed().empty());
}

TEST_F(RadioNaiTest, TheRadiosNotificationsLeaveTheIdentifierAlone) {
    // Text in a notification is no answer: the identifier stays empty...
    Buffer nai;
    {
        StandInRadio quiet;
        InitializeNAI();
        quiet.notify(0x5A, "signal@x");
        ASSERT_TRUE(quiet.waitForDeliveries(1));
        EXPECT_EQ(GetNAI(nai.units, 256), 0);
        EXPECT_EQ(nai.text(), u"");
    }
    // ...and does not replace an answer that came before it.
    StandInRadio radio;
    radio.answers = {std::string("user@radio.example")};
    InitializeNAI();
    ASSERT_TRUE(radio.waitForDeliveries(1));
    radio.notify(0x5A, "signal@x");
    ASSERT_TRUE(radio.waitForDeliveries(2));
    GetNAI(nai.units, 256);
    EXPECT_EQ(nai.text(), u"user@radio.example");
}

TEST_F(RadioNaiTest, TheHandsetRegistryIdentifierLeavesTheRadioAlone) {
    phonidtest::storeHandsetValue(u"NAI_Slot1", u"user@registry.example");
    StandInRadio radio;
    radio.answers = {std::string("user@radio.example")};
    InitializeNAI();
    EXPECT_TRUE(radio.opened().empty());
    Buffer nai;
    EXPECT_EQ(GetNAI(nai.units, 256), 0);
    EXPECT_EQ(nai.text(), u"user@registry.example");
}

TEST_F(RadioNaiTest, ASecondDiscoveryClosesTheRadioHandleOfTheFirst) {
    StandInRadio radio;
    radio.handles = {0x51, 0x52};
    // The first discovery's five requests go unanswered; the second's first is answered.
    radio.answers = {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                     std::string("second@x")};
    InitializeNAI();
    ASSERT_TRUE(radio.waitForDeliveries(5));
    InitializeNAI();
    EXPECT_EQ(radio.closed(), std::vector<uintptr_t>{0x51}) << "the first handle is not lost";
    ASSERT_TRUE(radio.waitForDeliveries(6));
    Buffer nai;
    EXPECT_EQ(GetNAI(nai.units, 256), 0);
    EXPECT_EQ(nai.text(), u"second@x");
    EXPECT_EQ(radio.closed(), (std::vector<uintptr_t>{0x51, 0x52}));
}

}  // namespace
