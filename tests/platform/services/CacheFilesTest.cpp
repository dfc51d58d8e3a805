/*
 * Exercises the on-disk cache through its public functions and checks the outcome directly in the
 * file system. An item is addressed by kind, extension, id and part, which decide its folder and
 * file name below a root that is resolved once and then remembered in the settings. Writes go to a
 * temporary file that is synced and renamed over the final name, and the sync tests watch this
 * order through a probe. The remaining tests cover storage cards and clearing, where links must
 * not lead deletion outside the cache.
 */
#include "platform/services/CacheFiles.h"

#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"
#include "platform/os/FileSync.h"
#include "tests/platform/services/ServicesTestFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using servicestest::readFile;
using servicestest::writeFile;

class CacheFilesTest : public servicestest::FolderTest {
protected:
    // This is where the cache lands when no card is configured, because FolderTest points
    // XDG_DATA_HOME at the data folder.
    std::filesystem::path cacheRoot() const { return m_root / "data" / "The Pellagrin" / "Cache"; }

    // The length works both ways: it goes in as the number of bytes given and comes back as the
    // number written, which is 0 after a failure. With base64 the two differ.
    String write(const char16_t* kind, const char16_t* extension, double id, int part, const std::string& bytes,
                 int32_t& length, bool base64 = false) {
        length = static_cast<int32_t>(bytes.size());
        return writeCacheFile(kind, extension, base64, id, part, reinterpret_cast<const uint8_t*>(bytes.data()),
                              length);
    }
};

TEST_F(CacheFilesTest, ItemPathsFollowTheIdAndPart) {
    struct Case {
        double id;
        int part;
        const char* relative;
    };
    // The folder is the remainder of the id divided by 100, keeping its sign: 1234567 gives 67,
    // -42 gives -42 and -100 gives 0. Part 0 adds nothing to the name, while part 3 adds "_3". Ids
    // beyond 32 bits must keep all their digits, so 2147483648 goes to folder 48.
    const Case cases[] = {
        {5, 0, "thumb/5/5.jpg"},
        {105, 0, "thumb/5/105.jpg"},
        {1234567, 0, "thumb/67/1234567.jpg"},
        {-42, 0, "thumb/-42/-42.jpg"},
        {-100, 0, "thumb/0/-100.jpg"},
        {100, 0, "thumb/0/100.jpg"},
        {7, 3, "thumb/7/7_3.jpg"},
        {2147483648.0, 0, "thumb/48/2147483648.jpg"},
        {4294967295.0, 2, "thumb/95/4294967295_2.jpg"},
        {1e15 + 37, 0, "thumb/37/1000000000000037.jpg"},
    };
    for (const Case& c : cases) {
        String path = cacheFilePath(u"thumb", u"jpg", c.id, c.part, true);
        EXPECT_EQ(toUtf8(path), (cacheRoot() / c.relative).string()) << c.id;
        // With the last argument true, as here, asking for the path also leaves the item's folder
        // in place.
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(toUtf8(path)).parent_path())) << c.id;
    }
    EXPECT_EQ(toUtf8(cacheFolderPath(u"full")), (cacheRoot() / "full").string() + "/");
    StringBuffer root;
    // A null kind gives the cache root itself, again with a closing slash.
    cacheFolder(root, nullptr, false);
    EXPECT_EQ(toUtf8(root.toString()), cacheRoot().string() + "/");
}

TEST_F(CacheFilesTest, TheResolvedRootIsRememberedForTheGroup) {
    cacheFolderPath(u"thumb");
    EXPECT_EQ(toUtf8(settings().getString(43)), cacheRoot().string());
    EXPECT_TRUE(settings().getString(42).isEmpty());
    // Overwriting the remembered root moves the next lookup, which shows that the stored value is
    // used and not worked out again.
    settings().setString(43, fromUtf8((m_root / "elsewhere").string()), nullptr, 0);
    EXPECT_EQ(toUtf8(cacheFolderPath(u"favicon")), (m_root / "elsewhere" / "favicon").string() + "/");
}

TEST_F(CacheFilesTest, WritesAreReadBackAndNameTheFileAsAnImage) {
    int32_t length = 0;
    String name = write(u"full", u"txt", 7, 2, "Caf\xC3\xA9 story", length);
    // The length counts UTF-8 bytes: the accented letter takes two, so ten characters make eleven
    // bytes.
    EXPECT_EQ(length, 11);
    // The returned name is not the path of the stored file. It leaves out the root and the part
    // and ends in .png, so the text has to be read back by kind, extension, id and part.
    EXPECT_EQ(toUtf8(name), "full//7/7.png");
    std::unique_ptr<StringBuffer> text = readCacheFile(u"full", u"txt", 7, 2);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->toString().equals(u"Caf\u00e9 story"));
    bool exists = false;
    // Passing the flag turns the call into an existence check: it returns null even for a file
    // that is there, and the answer comes through the flag.
    EXPECT_EQ(readCacheFile(u"full", u"txt", 7, 2, &exists), nullptr);
    EXPECT_TRUE(exists);
    EXPECT_EQ(readCacheFile(u"full", u"txt", 8, 0, &exists), nullptr);
    EXPECT_FALSE(exists);
    EXPECT_EQ(readCacheFile(u"full", u"txt", 8, 0), nullptr);
    deleteCacheFile(u"full", u"txt", 7, 2);
    EXPECT_EQ(readCacheFile(u"full", u"txt", 7, 2), nullptr);
}

TEST_F(CacheFilesTest, Base64IsDecodedBeforeWriting) {
    int32_t length = 0;
    // "TWFu" decodes to "Man" and "TWE=" to "Ma", and the newline between them is skipped, so nine
    // input bytes become five on disk.
    write(u"thumb", u"png", 123456, 0, "TWFu\nTWE=", length, true);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(readFile(cacheRoot() / "thumb" / "56" / "123456.png"), "ManMa");
}

TEST_F(CacheFilesTest, EmptyDataStillLeavesAnEmptyFile) {
    int32_t length = 0;
    write(u"thumb", u"png", 9, 0, "", length);
    EXPECT_EQ(length, 0);
    std::filesystem::path file = cacheRoot() / "thumb" / "9" / "9.png";
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(CacheFilesTest, AWriteReplacesTheFileWholeAndLeavesNoTempFile) {
    int32_t length = 0;
    // The long content goes first, so that a write in place without truncation would show up as
    // leftover bytes after "short".
    write(u"full", u"txt", 11, 0, std::string(100000, 'a'), length);
    write(u"full", u"txt", 11, 0, "short", length);
    EXPECT_EQ(length, 5);
    std::filesystem::path folder = cacheRoot() / "full" / "11";
    EXPECT_EQ(readFile(folder / "11.txt"), "short");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "11.txt");
    }
    EXPECT_EQ(files, 1);
}

// What the sync probe saw: each sync's path, whether it was the folder's, and what the final
// file held at that moment.
struct SyncRecord {
    std::string path;
    bool folder;
    std::string finalContent;
};
// The probe and the test share these three. The final path has to be set and the list emptied
// before the probe is installed, or the records would not match the write being watched.
std::vector<SyncRecord> g_syncs;
std::string g_finalPath;
bool g_failDataSync = false;

// The return value stands for the result of the sync. Only data syncs can be made to fail, while
// folder syncs always report success.
bool recordSync(const std::string& path, bool folder) {
    // The error_code form of exists reports trouble as false and does not throw from inside the
    // probe.
    std::error_code absent;
    g_syncs.push_back({path, folder, std::filesystem::exists(g_finalPath, absent) ? readFile(g_finalPath) : "<none>"});
    return folder || !g_failDataSync;
}

TEST_F(CacheFilesTest, AWriteSyncsItsDataBeforeTheRenameAndTheFolderAfter) {
    int32_t length = 0;
    // This write runs before the probe is installed, so it leaves old content to compare with and
    // adds no records.
    write(u"full", u"txt", 12, 0, "old story", length);
    const std::filesystem::path folder = cacheRoot() / "full" / "12";
    g_finalPath = (folder / "12.txt").string();
    g_syncs.clear();
    g_failDataSync = false;
    FileSync::setProbe(recordSync);
    // The guard removes the probe even when an ASSERT leaves the test early, so later tests do not
    // call into it.
    struct ProbeGuard {
        ~ProbeGuard() { FileSync::setProbe(nullptr); }
    } guard;
    write(u"full", u"txt", 12, 0, "new story", length);
    ASSERT_EQ(g_syncs.size(), 2u);
    EXPECT_FALSE(g_syncs[0].folder);
    // The temporary file must be in the folder of the final one, because a rename replaces a file
    // in one step only within a single file system.
    EXPECT_EQ(std::filesystem::path(g_syncs[0].path).parent_path(), folder);
    EXPECT_EQ(g_syncs[0].finalContent, "old story") << "the data is synced before it takes the name";
    EXPECT_TRUE(g_syncs[1].folder);
    EXPECT_EQ(g_syncs[1].path, folder.string());
    EXPECT_EQ(g_syncs[1].finalContent, "new story");

    // Data that cannot be made durable never replaces the file.
    g_failDataSync = true;
    write(u"full", u"txt", 12, 0, "lost story", length);
    // A failed sync is reported by a length of 0 and not by an exception, unlike the missing card
    // below.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(readFile(folder / "12.txt"), "new story");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        ++files;
        EXPECT_EQ(entry.path().filename(), "12.txt");
    }
    EXPECT_EQ(files, 1);
}

TEST_F(CacheFilesTest, ReadingCreatesTheItemFolder) {
    cacheFolderPath(u"thumb");
    EXPECT_EQ(readCacheFile(u"thumb", u"png", 4321, 0), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(cacheRoot() / "thumb" / "21"));
}

TEST_F(CacheFilesTest, AMissingStorageCardGivesTheCardText) {
    // No folder of this name exists below the card root, which is how a card that is not plugged
    // in looks.
    settings().setString(40, String(u"Storage Card"), nullptr, 0);
    int32_t length = 5;
    try {
        write(u"thumb", u"png", 1, 0, "image", length);
        FAIL() << "writing to a missing card must throw";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.message().equals(u"Unable to write cache file.  If you're using an external storage card, "
                                           u"make sure it is plugged in and working properly."));
    }
    // The helper had set the length to 5, so this 0 shows that it is cleared even when the write
    // throws.
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(std::filesystem::exists(m_root / "cards" / "Storage Card"));

    // The remembered root is emptied so that the next write has to resolve the card name afresh.
    // That name would climb out of the card root, and it must be refused.
    settings().setString(43, String(), nullptr, 0);
    settings().setString(40, String(u"../escape"), nullptr, 0);
    EXPECT_THROW(write(u"thumb", u"png", 1, 0, "image", length), Exception);
}

TEST_F(CacheFilesTest, AnInsertedCardHoldsTheCache) {
    std::filesystem::create_directories(m_root / "cards" / "Storage Card");
    // Here setting 39 names the card for the kind "full", whereas the test above uses setting 40
    // for "thumb".
    settings().setString(39, String(u"Storage Card"), nullptr, 0);
    int32_t length = 0;
    write(u"full", u"txt", 3, 0, "story", length);
    EXPECT_EQ(length, 5);
    EXPECT_EQ(readFile(m_root / "cards" / "Storage Card" / "The Pellagrin" / "Cache" / "full" / "3" / "3.txt"), "story");
}

TEST_F(CacheFilesTest, ClearingEmptiesTheKindAndNeverFollowsLinks) {
    int32_t length = 0;
    write(u"thumb", u"png", 1, 0, "one", length);
    // Id 102 goes to folder 2, so the kind now has two item folders to clear.
    write(u"thumb", u"png", 102, 0, "two", length);
    write(u"favicon", u"png", 1, 0, "other kind", length);
    std::filesystem::path kind = cacheRoot() / "thumb";
    std::filesystem::path outside = m_root / "outside";
    std::filesystem::create_directories(outside / "folder");
    writeFile(outside / "precious.txt", "keep me");
    writeFile(outside / "folder" / "inner.txt", "keep me too");
    // The three links cover a file link inside an item folder, a folder link directly in the kind
    // and a folder link inside an item folder.
    std::filesystem::create_symlink(outside / "precious.txt", kind / "1" / "link-to-file");
    std::filesystem::create_symlink(outside / "folder", kind / "linked-folder");
    std::filesystem::create_symlink(outside / "folder", kind / "2" / "linked-inner-folder");
    writeFile(kind / ".hidden", "stays");
    // Clearing goes down one level only, so a folder inside an item folder stays, and its parent 3
    // stays with it.
    std::filesystem::create_directories(kind / "3" / "deeper");
    writeFile(kind / "3" / "deeper" / "x", "not descended into");
    writeFile(kind / "loose.bin", "loose");

    clearCacheFolder(u"thumb");

    EXPECT_EQ(readFile(outside / "precious.txt"), "keep me");
    EXPECT_EQ(readFile(outside / "folder" / "inner.txt"), "keep me too");
    EXPECT_FALSE(std::filesystem::exists(kind / "1"));
    EXPECT_FALSE(std::filesystem::exists(kind / "2"));
    // is_symlink looks at the link itself, while exists would follow it and answer for the target.
    EXPECT_FALSE(std::filesystem::is_symlink(kind / "linked-folder"));
    EXPECT_FALSE(std::filesystem::exists(kind / "loose.bin"));
    EXPECT_TRUE(std::filesystem::exists(kind / ".hidden"));
    EXPECT_TRUE(std::filesystem::exists(kind / "3" / "deeper" / "x"));
    EXPECT_TRUE(std::filesystem::exists(cacheRoot() / "favicon" / "1" / "1.png"));
}

TEST_F(CacheFilesTest, AKindFolderThatIsALinkIsNotCleared) {
    std::filesystem::path outside = m_root / "outside-kind";
    std::filesystem::create_directories(outside / "5");
    writeFile(outside / "5" / "5.png", "not ours");
    // Nothing has been written yet in this test, so the root must be made by hand before the link
    // can be placed in it.
    std::filesystem::create_directories(cacheRoot());
    std::filesystem::create_symlink(outside, cacheRoot() / "ads");
    clearCacheFolder(u"ads");
    EXPECT_EQ(readFile(outside / "5" / "5.png"), "not ours");
    // The closing slash matters: the system resolves a link that is followed by a slash, so this
    // spelling would lead straight to the outside folder if the link were not noticed first.
    deleteFilesIn(fromUtf8((cacheRoot() / "ads").string() + "/"));
    EXPECT_TRUE(std::filesystem::exists(outside / "5" / "5.png"));
}

}  // namespace
