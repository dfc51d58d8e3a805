/*
 * Checks how XdgFolders picks its folders from the environment and how it creates them. The tests
 * point HOME, TMPDIR and the XDG variables at fresh folders through ScopedVariable, then look at
 * the returned path and, where a folder is made, at its type and mode on disk. An empty string
 * from runtimeDir means that no acceptable folder was found.
 */
#include "platform/os/XdgFolders.h"

#include "tests/platform/os/OsTestFolders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(XdgFolders, FallsBackAsTheRulesSayWhenAVariableIsUnsetEmptyOrRelative) {
    struct Case {
        const char* value;
        const char* expected;
    };
    // Only an absolute value is taken as it stands. The other three cases give the home folder
    // with the suffix joined on: "/home/u" and "/.config" become "/home/u/.config".
    const Case cases[] = {
        {"/srv/conf", "/srv/conf"},
        {nullptr, "/home/u/.config"},
        {"", "/home/u/.config"},
        {"relative/conf", "/home/u/.config"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XdgFolders::resolve(c.value, "/home/u", "/.config"), c.expected) << (c.value ? c.value : "(unset)");
    }
}

TEST(XdgFolders, EachFolderUsesItsOwnVariableAndDefault) {
    std::filesystem::path home = ostest::freshFolder("xdg-home");
    ostest::ScopedVariable homeVariable("HOME", home.c_str());
    ostest::ScopedVariable config("XDG_CONFIG_HOME", nullptr);
    ostest::ScopedVariable data("XDG_DATA_HOME", nullptr);
    // Only this variable is set, so the two defaults above and this value together show that no
    // folder reads another's variable.
    ostest::ScopedVariable cache("XDG_CACHE_HOME", "/var/cache/own");
    EXPECT_EQ(XdgFolders::configHome(), home.string() + "/.config");
    EXPECT_EQ(XdgFolders::dataHome(), home.string() + "/.local/share");
    EXPECT_EQ(XdgFolders::cacheHome(), "/var/cache/own");
}

TEST(XdgFolders, RuntimeFolderFallsBackToAPrivateFolderUnderTemp) {
    std::filesystem::path temp = ostest::freshFolder("xdg-temp");
    ostest::ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
    ostest::ScopedVariable tmpdir("TMPDIR", temp.c_str());
    std::string folder = XdgFolders::runtimeDir();
    ASSERT_EQ(folder, temp.string() + "/tolvane-runtime-" + std::to_string(geteuid()));
    struct stat info;
    // lstat does not follow links, so a link to a folder would fail the S_ISDIR check below.
    ASSERT_EQ(lstat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(XdgFolders, RuntimeFallbackRefusesAFolderOthersCanEnterOrALink) {
    ostest::ScopedVariable runtime("XDG_RUNTIME_DIR", nullptr);
    std::string name = "/tolvane-runtime-" + std::to_string(geteuid());

    std::filesystem::path open = ostest::freshFolder("xdg-open-temp");
    ostest::ScopedVariable tmpdir("TMPDIR", open.c_str());
    ASSERT_EQ(mkdir((open.string() + name).c_str(), 0755), 0);
    // mkdir's mode is cut down by the umask: under 077 the folder would come out as 0700 and no
    // longer be one that others can enter. chmod sets the exact mode.
    chmod((open.string() + name).c_str(), 0755);
    EXPECT_EQ(XdgFolders::runtimeDir(), "");

    std::filesystem::path linked = ostest::freshFolder("xdg-link-temp");
    std::filesystem::path elsewhere = ostest::freshFolder("xdg-elsewhere");
    // A plain setenv is enough here, because tmpdir above still puts the earlier value back when
    // the test ends.
    setenv("TMPDIR", linked.c_str(), 1);
    ASSERT_EQ(symlink(elsewhere.c_str(), (linked.string() + name).c_str()), 0);
    EXPECT_EQ(XdgFolders::runtimeDir(), "");
}

TEST(XdgFolders, CreateFoldersMakesEveryMissingLevel) {
    std::filesystem::path root = ostest::freshFolder("xdg-create");
    std::string deep = root.string() + "/a/b/c";
    ASSERT_TRUE(XdgFolders::createFolders(deep, 0700));
    struct stat info;
    ASSERT_EQ(stat(deep.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(XdgFolders::createFolders("relative/path", 0700));
}

}  // namespace
