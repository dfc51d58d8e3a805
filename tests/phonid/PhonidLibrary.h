#pragma once
// The identity library as its client sees it: loaded by path and called through the exports it
// looks up by name, with 256-character buffers the caller owns. Also the per-test settings the
// library reads (OEM text, modem device, makers' folder, debug output), all put back afterwards.
#include "platform/os/RegistryFile.h"
#include "platform/os/RegistryKey.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace phonidtest {

struct Exports {
    int (*cleanupHelperDll)() = nullptr;
    int (*getDeviceId)(char16_t*, int) = nullptr;
    void (*getEsn)(char16_t*, int) = nullptr;
    void (*getImsi)(char16_t*, int) = nullptr;
    void (*getMeid)(char16_t*, int) = nullptr;
    int (*getNai)(char16_t*, int) = nullptr;
    int (*initializeHelperDll)(void*) = nullptr;
    void (*initializeNai)() = nullptr;
};

// The test program neither links the library nor lends it its own symbols, so the load fails, as
// it would in the client, when the library needs anything the system's libraries do not have.
inline void* libraryHandle() {
    static void* handle = dlopen(PHONID_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <typename Function>
void lookUp(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(libraryHandle(), name));
}

inline Exports exports() {
    Exports e;
    lookUp(e.cleanupHelperDll, "CleanupHelperDLL");
    lookUp(e.getDeviceId, "GetDeviceID");
    lookUp(e.getEsn, "GetESN");
    lookUp(e.getImsi, "GetIMSI");
    lookUp(e.getMeid, "GetMEID");
    lookUp(e.getNai, "GetNAI");
    lookUp(e.initializeHelperDll, "InitializeHelperDLL");
    lookUp(e.initializeNai, "InitializeNAI");
    return e;
}

// A buffer as the client owns it: 256 characters, zeroed.
struct Buffer {
    char16_t units[256] = {};
    std::u16string text() const { return std::u16string(units); }
};

// A text value under the handset's identity key of the registry file, saved as the reader saves.
inline void storeHandsetValue(const std::u16string& name, const std::u16string& text) {
    ASSERT_TRUE(RegistryFile::update(RegistryKey::filePath(), [&](RegistryFile& file) {
        RegistryValue value;
        value.name = name;
        value.type = RegistryType::String;
        for (char16_t unit : text) {
            value.data.push_back(static_cast<uint8_t>(unit & 0xFF));
            value.data.push_back(static_cast<uint8_t>(unit >> 8));
        }
        value.data.push_back(0);
        value.data.push_back(0);
        file.key(u"Software\\HTC\\PhoneInfo").put(value);
    }));
}

// Every test starts from a host with nothing configured: its own registry file, no OEM text
// override, no modem, no makers' libraries, quiet debug output.
class PhonidTest : public ::testing::Test {
protected:
    PhonidTest()
        : m_config(testsupport::freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
          m_configHome("XDG_CONFIG_HOME", m_config.c_str()),
          m_oem("PHONID_OEM_TEXT", "Desktop Linux"),
          m_modem("PHONID_MODEM_TTY", nullptr),
          m_vendor("PHONID_VENDOR_DIR", nullptr),
          m_debug("PHONID_DEBUG", nullptr) {}

    void SetUp() override {
        ASSERT_NE(libraryHandle(), nullptr) << dlerror();
        m_exports = exports();
        ASSERT_NE(m_exports.initializeNai, nullptr);
    }

    std::filesystem::path m_config;
    testsupport::ScopedVariable m_configHome;
    testsupport::ScopedVariable m_oem;
    testsupport::ScopedVariable m_modem;
    testsupport::ScopedVariable m_vendor;
    testsupport::ScopedVariable m_debug;
    Exports m_exports;
};

}  // namespace phonidtest
