#include "phonid/Phonid.h"
#include "tests/phonid/PhonidLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using phonidtest::Buffer;
using phonidtest::storeHandsetValue;

class PhonidExportsTest : public phonidtest::PhonidTest {};

TEST_F(PhonidExportsTest, OnlyTheIdentityFunctionsAreExported) {
    phonidtest::Exports e = m_exports;
    for (void* function : {reinterpret_cast<void*>(e.cleanupHelperDll), reinterpret_cast<void*>(e.getDeviceId),
                           reinterpret_cast<void*>(e.getEsn), reinterpret_cast<void*>(e.getImsi),
                           reinterpret_cast<void*>(e.getMeid), reinterpret_cast<void*>(e.getNai),
                           reinterpret_cast<void*>(e.initializeHelperDll), reinterpret_cast<void*>(e.initializeNai)}) {
        EXPECT_NE(function, nullptr);
    }
    EXPECT_NE(dlsym(phonidtest::libraryHandle(), "_ZN7CPhonidaSERKS_"), nullptr);
    // The library's own helpers and its copies of the Linux layer stay inside it.
    for (const char* hidden : {"_ZN12NaiDiscovery13initializeNaiEv", "_ZN11PhonidState8instanceEv",
                               "_ZN12RegistryFile4loadERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERS_"}) {
        EXPECT_EQ(dlsym(phonidtest::libraryHandle(), hidden), nullptr) << hidden;
    }
}

TEST_F(PhonidExportsTest, AssignmentReturnsItsObject) {
    CPhonid a;
    CPhonid b;
    EXPECT_EQ(&(a = b), &a);
}

TEST_F(PhonidExportsTest, AnUnconfiguredHostGivesEveryIdentityEmpty) {
    // The client's order: discover, then each getter with its own zeroed 256-character buffer.
    m_exports.initializeNai();
    Buffer nai, esn, meid, imsi;
    EXPECT_EQ(m_exports.getNai(nai.units, 256), 0);
    m_exports.getEsn(esn.units, 256);
    m_exports.getMeid(meid.units, 256);
    m_exports.getImsi(imsi.units, 256);
    for (const Buffer* buffer : {&nai, &esn, &meid, &imsi}) {
        EXPECT_TRUE(std::all_of(std::begin(buffer->units), std::end(buffer->units), [](char16_t u) { return u == 0; }));
    }
}

TEST_F(PhonidExportsTest, TheHandsetRegistryIdentifierComesFirst) {
    // A family that would talk to the modem, with a modem path that cannot be opened: the debug
    // output shows whether the modem was tried.
    testsupport::ScopedVariable oem("PHONID_OEM_TEXT", "Moto Q");
    testsupport::ScopedVariable modem("PHONID_MODEM_TTY", "/nonexistent/modem");
    testsupport::ScopedVariable debug("PHONID_DEBUG", "1");
    storeHandsetValue(u"NAI_Slot1", u"user@carrier.example");
    ::testing::internal::CaptureStderr();
    m_exports.initializeNai();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    Buffer nai;
    EXPECT_EQ(m_exports.getNai(nai.units, 256), 0);
    EXPECT_EQ(nai.text(), u"user@carrier.example");
}

TEST_F(PhonidExportsTest, GetNaiCopiesOnlyWhatFitsAndOtherwiseReportsTheLength) {
    const std::u16string nai = u"0123456789@abcdefghij.uk";  // 24 characters
    ASSERT_EQ(nai.size(), 24u);
    storeHandsetValue(u"NAI_Slot1", nai);
    m_exports.initializeNai();
    struct Case {
        int length;
        int result;
        bool copied;
    };
    for (Case c : {Case{10, 24, false}, Case{24, 24, false}, Case{25, 0, true}, Case{256, 0, true}}) {
        SCOPED_TRACE(c.length);
        char16_t buffer[300];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(m_exports.getNai(buffer, c.length), c.result);
        std::u16string expected = c.copied ? nai : u"";
        expected.resize(c.length, 0);
        EXPECT_EQ(std::u16string(buffer, c.length), expected) << "the buffer is cleared before anything else";
        EXPECT_EQ(buffer[c.length], u'#') << "nothing is written past the length";
    }
    EXPECT_EQ(m_exports.getNai(nullptr, 256), 24);
}

TEST_F(PhonidExportsTest, AnIdentifierTooLongForTheStateIsNotRead) {
    storeHandsetValue(u"NAI_Slot1", std::u16string(256, u'n'));
    m_exports.initializeNai();
    Buffer nai;
    EXPECT_EQ(m_exports.getNai(nai.units, 256), 0);
    EXPECT_EQ(nai.text(), u"");

    storeHandsetValue(u"NAI_Slot1", std::u16string(255, u'n'));
    m_exports.initializeNai();
    EXPECT_EQ(m_exports.getNai(nai.units, 256), 0);
    EXPECT_EQ(nai.text(), std::u16string(255, u'n'));
}

TEST_F(PhonidExportsTest, EsnComesFromTheHandsetRegistryWhenItFits) {
    storeHandsetValue(u"MEID", u"A0000012345678");
    Buffer esn;
    m_exports.getEsn(esn.units, 256);
    EXPECT_EQ(esn.text(), u"A0000012345678");

    char16_t small[14];
    std::fill(std::begin(small), std::end(small), u'#');
    m_exports.getEsn(small, 14);
    EXPECT_TRUE(std::all_of(std::begin(small), std::end(small), [](char16_t u) { return u == u'#'; }))
        << "a text that does not fit leaves the buffer as it was";
}

TEST_F(PhonidExportsTest, DeviceIdIsTheOemTextWhenItFitsTheBufferSize) {
    testsupport::ScopedVariable oem("PHONID_OEM_TEXT", "Maker Phone 7");
    // The length is handed on as the system call's buffer size, in bytes.
    Buffer id;
    id.units[200] = u'#';
    EXPECT_EQ(m_exports.getDeviceId(id.units, 256), 1);
    EXPECT_EQ(id.text(), u"Maker Phone 7");
    EXPECT_EQ(id.units[200], 0) << "the whole buffer is cleared first";

    char16_t small[20];
    std::fill(std::begin(small), std::end(small), u'#');
    EXPECT_EQ(m_exports.getDeviceId(small, 20), 0);
    EXPECT_TRUE(std::all_of(std::begin(small), std::end(small), [](char16_t u) { return u == 0; }));

    EXPECT_EQ(m_exports.getDeviceId(nullptr, 256), 0);
}

TEST_F(PhonidExportsTest, TheRotationServiceStartsAndStopsCleanly) {
    // The service's registry watch runs on a thread of its own: a start adds one, a second start
    // replaces it rather than adding another, and the stop takes it away again.
    auto threads = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
            ++count;
        }
        return count;
    };
    // A joined thread can stay listed for a moment after the join returns (the kernel wakes the
    // joiner before it takes the thread away), so each count is waited for, up to a few seconds; a
    // thread too many stays listed and fails the check.
    auto settles = [](auto reached) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!reached() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return reached();
    };
    auto threadsSettleAt = [&](std::size_t expected) {
        settles([&] { return threads() == expected; });
        return threads();
    };
    // A thread sanitizer starts a helper thread of its own at the first thread made: one made and
    // joined first keeps that out of the counts, once it has left the list.
    pid_t helper = 0;
    std::thread([&helper] { helper = gettid(); }).join();
    const std::string helperEntry = "/proc/self/task/" + std::to_string(helper);
    ASSERT_TRUE(settles([&] { return !std::filesystem::exists(helperEntry); }));
    std::size_t before = threads();
    int window = 0;
    EXPECT_EQ(m_exports.initializeHelperDll(&window), 1);
    EXPECT_EQ(threadsSettleAt(before + 1), before + 1);
    EXPECT_EQ(m_exports.initializeHelperDll(&window), 1);
    EXPECT_EQ(threadsSettleAt(before + 1), before + 1);
    // The first stop closes the watch (its close's result); a second stop finds nothing.
    EXPECT_EQ(m_exports.cleanupHelperDll(), 1);
    EXPECT_EQ(threadsSettleAt(before), before);
    EXPECT_EQ(m_exports.cleanupHelperDll(), 0);
}

TEST_F(PhonidExportsTest, DiscoveryIsQuietUnlessDebugOutputIsOn) {
    testsupport::ScopedVariable oem("PHONID_OEM_TEXT", "Moto Q");
    ::testing::internal::CaptureStderr();
    m_exports.initializeNai();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    testsupport::ScopedVariable debug("PHONID_DEBUG", "1");
    ::testing::internal::CaptureStderr();
    m_exports.initializeNai();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "USERID EXIT CDMACMDPort: Failed to open(VCB5:)\r\n");
}

}  // namespace
