// Every test of this program starts from a new user's state, also when all of them run in one
// process: its own config, data and runtime folders (so a fresh database and settings file),
// the settings at their defaults, no cached headline lists, the tab bar unlocked, and pictures
// made on a display that outlives every test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/store/ArticleListCache.h"
#include "platform/services/SettingsStore.h"
#include "LastingDisplay.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/TabBar.h"

namespace {

class FreshStatePerTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        const char* root = std::getenv("TOLVANE_TEST_ROOT");
        std::filesystem::path base = root != nullptr ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
        m_folder = base / ("test-" + std::to_string(++m_count));
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
            std::filesystem::path folder = m_folder / name;
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            setenv(name, folder.c_str(), 1);
        }
        settings().loadDefaults(true);
        ArticleListCache::instance().clear();
        setTabBarLocked(false);
        // The image cache keeps its pictures from test to test; they are made on a display that
        // lasts as long, not on the display of one test's frame.
        ImageEnvironment::setDisplay(&lastingDisplay());
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        setTabBarLocked(false);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
    int m_count = 0;
};

// Registered before main runs the tests; the framework owns the listener.
const bool s_registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatePerTest);
    return true;
}();

}  // namespace
