#include "tests/phonid/PhonidLibrary.h"
#include "tests/phonid/fake/FakeVendor.h"
#include "platform/os/VendorLibrary.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace {

using phonidtest::Buffer;

// The makers' libraries are the stand-ins built beside the tests; the test opens the same files to
// tell them what to answer.
class VendorLibraryNaiTest : public phonidtest::PhonidTest {
protected:
    VendorLibraryNaiTest() : m_folder("PHONID_VENDOR_DIR", PHONID_VENDOR_FOLDER) {}

    template <typename Function>
    Function fake(const char* library, const char* name) {
        void* handle = dlopen((std::string(PHONID_VENDOR_FOLDER) + "/" + library).c_str(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << dlerror();
        return handle != nullptr ? reinterpret_cast<Function>(dlsym(handle, name)) : nullptr;
    }

    std::u16string discover() {
        m_exports.initializeNai();
        Buffer nai;
        EXPECT_EQ(m_exports.getNai(nai.units, 256), 0);
        return nai.text();
    }

    testsupport::ScopedVariable m_folder;
};

TEST_F(VendorLibraryNaiTest, MeidIsTheTwoWordsInFourteenHexDigits) {
    auto setMeid = fake<FakeSetMeidFunction>("StellibCDMA.dll", "fakeSetMeid");
    ASSERT_NE(setMeid, nullptr);
    setMeid(0, 0xA1, 0x1B2C3D);
    Buffer meid;
    m_exports.getMeid(meid.units, 256);
    EXPECT_EQ(meid.text(), u"0000a1001b2c3d");

    Buffer exact;
    m_exports.getMeid(exact.units, 15);
    EXPECT_EQ(exact.text(), u"0000a1001b2c3d");
    char16_t small[14] = {u'#'};
    m_exports.getMeid(small, 14);
    EXPECT_EQ(small[0], u'#') << "fourteen digits need fifteen characters";
}

TEST_F(VendorLibraryNaiTest, AFailedMeidCallWritesNothing) {
    auto setMeid = fake<FakeSetMeidFunction>("StellibCDMA.dll", "fakeSetMeid");
    ASSERT_NE(setMeid, nullptr);
    setMeid(5, 0xA1, 0x1B2C3D);
    Buffer meid;
    m_exports.getMeid(meid.units, 256);
    EXPECT_EQ(meid.text(), u"");
}

TEST_F(VendorLibraryNaiTest, NoMakersLibraryMeansNoMeid) {
    testsupport::ScopedVariable folder("PHONID_VENDOR_DIR", nullptr);
    Buffer meid;
    m_exports.getMeid(meid.units, 256);
    EXPECT_EQ(meid.text(), u"");
}

// A maker's library is taken only from the configured absolute folder: not through the loader's
// search when no folder is set, not from the working directory for a relative folder.
TEST_F(VendorLibraryNaiTest, LibrariesLoadOnlyFromTheConfiguredAbsoluteFolder) {
    EXPECT_NE(VendorLibrary::load("StellibCDMA.dll"), nullptr);
    EXPECT_EQ(VendorLibrary::load("../vendor/StellibCDMA.dll"), nullptr);
    {
        testsupport::ScopedVariable unset("PHONID_VENDOR_DIR", nullptr);
        // The C library is on every system search path.
        EXPECT_EQ(VendorLibrary::load("libc.so.6"), nullptr);
        EXPECT_EQ(VendorLibrary::load("StellibCDMA.dll"), nullptr);
    }
    const std::string folder = PHONID_VENDOR_FOLDER;
    const std::string parent = folder.substr(0, folder.rfind('/'));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(parent.c_str()), 0);
    {
        testsupport::ScopedVariable relative("PHONID_VENDOR_DIR", "vendor");
        EXPECT_EQ(VendorLibrary::load("StellibCDMA.dll"), nullptr);
    }
    ASSERT_EQ(chdir(here), 0);
}

TEST_F(VendorLibraryNaiTest, AnSphI325TakesTheIdentifierFromTheParameterBlock) {
    testsupport::ScopedVariable oem("PHONID_OEM_TEXT", "Maker SPH-i325");
    auto setNai = fake<FakeSetNaiParamFunction>("StellibCDMA.dll", "fakeSetNaiParam");
    ASSERT_NE(setNai, nullptr);
    setNai(u"user@carrier.example", 20);
    EXPECT_EQ(discover(), u"user@carrier.example");
    // Only as many characters as the library says it wrote.
    setNai(u"user@carrier.example", 4);
    EXPECT_EQ(discover(), u"user");
    // A length beyond the block or the 256-character state is held to what fits.
    std::u16string longText(500, u'l');
    setNai(longText.c_str(), 100000);
    EXPECT_EQ(discover(), std::u16string(255, u'l'));
}

TEST_F(VendorLibraryNaiTest, AnSphI350TakesTheNarrowTextAfterTheResultsHeader) {
    testsupport::ScopedVariable oem("PHONID_OEM_TEXT", "Maker SPH-i350");
    auto setReply = fake<FakeSetMipReplyFunction>("urilstellib.dll", "fakeSetMipReply");
    ASSERT_NE(setReply, nullptr);
    setReply(0, "user@uril.example", 18);
    EXPECT_EQ(discover(), u"user@uril.example");
    setReply(0, "caf\xc3\xa9@x", 8);
    EXPECT_EQ(discover(), u"caf\u00e9@x");
    setReply(1, "user@uril.example", 18);
    EXPECT_EQ(discover(), u"");
    // A result filled to its last byte ends there.
    std::string full(187, 'f');
    setReply(0, full.c_str(), 187);
    EXPECT_EQ(discover(), std::u16string(187, u'f'));
}

}  // namespace
