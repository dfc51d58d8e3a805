/*
 * Provides a fixture that gives each test its own folder tree and default settings, with helpers
 * that read and write whole files byte for byte. The constructor redirects the environment before
 * it resets the settings, so the test body starts with both in place.
 */
#pragma once
// Fresh config, data and card folders for each test, and environment variables put back when the
// test ends; the process-wide settings return to their defaults between tests.
#include "platform/services/SettingsStore.h"
#include "tests/support/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace servicestest {

using testsupport::freshFolder;
using testsupport::ScopedVariable;

// A missing file reads as an empty string, so a test that cares about the difference has to check
// for existence as well.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

class FolderTest : public ::testing::Test {
protected:
    FolderTest()
        : m_root(freshFolder(std::string(::testing::UnitTest::GetInstance()->current_test_suite()->name()) + "-" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          m_config("XDG_CONFIG_HOME", (m_root / "config").c_str()),
          m_data("XDG_DATA_HOME", (m_root / "data").c_str()),
          m_cards("TOLVANE_CARD_ROOT", (m_root / "cards").c_str()) {
        std::filesystem::create_directories(m_root / "config");
        std::filesystem::create_directories(m_root / "cards");
        settings().loadDefaults(true);
    }
    ~FolderTest() override { settings().loadDefaults(true); }

    // The root must stay declared before the variables, because members are initialised in this
    // order and their values are built from it. They are destroyed in reverse, after the
    // destructor body has reset the settings.
    std::filesystem::path m_root;
    ScopedVariable m_config;
    ScopedVariable m_data;
    ScopedVariable m_cards;
};

}  // namespace servicestest
