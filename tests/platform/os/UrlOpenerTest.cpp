/*
 * Checks which addresses UrlOpener accepts and how it passes them to the external program. Two
 * tests swap that program through setProgramForTesting, a setting shared by the tests in the
 * process, so each puts "xdg-open" back before it ends. The recording program reports through a
 * file, which the test waits for.
 */
#include "platform/os/UrlOpener.h"

#include "tests/platform/os/OsTestFolders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

TEST(UrlOpener, OnlyHttpAndHttpsWithoutControlCharactersAreOpenable) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The scheme matches in any letter case and something must follow the "//". A space is let
    // through, but a newline or 0x7f is not, and neither is a leading dash.
    const Case cases[] = {
        {"http://example.com/a?b=c", true},
        {"HTTPS://example.com/", true},
        {"http://example.com/with space", true},
        {"http://", false},
        {"https://", false},
        {"wap://example.com/", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:a@example.com", false},
        {"-http://example.com", false},
        {"http://example.com/\nsecond", false},
        {"http://example.com/\x7f", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UrlOpener::isOpenable(c.url), c.openable) << c.url;
    }
    EXPECT_FALSE(UrlOpener::open("file:///etc/passwd"));
}

// The stand-in opener records its argument count and first argument; the address carries shell
// syntax that would create files if any shell ever read it.
TEST(UrlOpener, TheAddressReachesTheOpenerAsOneArgumentAndNoShell) {
    std::filesystem::path folder = ostest::freshFolder("url-opener");
    std::filesystem::path record = folder / "record.txt";
    std::filesystem::path opener = folder / "record-opener";
    {
        // The inner scope closes the script before it is run, since Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream script(opener);
        // The script writes a .tmp file and then renames it, so the polling loop below cannot see
        // a half-written record.
        script << "#!/bin/sh\nprintf '%s\\n%s\\n' \"$#\" \"$1\" > \"" << record.string() << ".tmp\"\nmv \""
               << record.string() << ".tmp\" \"" << record.string() << "\"\n";
    }
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    UrlOpener::setProgramForTesting(opener.string());

    std::string url = "http://example.com/?q=$(touch " + (folder / "a").string() + ")&`touch " +
                      (folder / "b").string() + "`;touch " + (folder / "c").string() + " 'x\"";
    ASSERT_TRUE(UrlOpener::open(url));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!std::filesystem::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    UrlOpener::setProgramForTesting("xdg-open");
    std::ifstream in(record);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n" + url + "\n");
    // Each name belongs to a different shell construct in the address: a for $(...), b for
    // backticks and c for the semicolon.
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    }
}

TEST(UrlOpener, AMissingOpenerProgramIsReportedAsFailure) {
    UrlOpener::setProgramForTesting("tolvane-no-such-opener");
    EXPECT_FALSE(UrlOpener::open("http://example.com/"));
    UrlOpener::setProgramForTesting("xdg-open");
}

}  // namespace
