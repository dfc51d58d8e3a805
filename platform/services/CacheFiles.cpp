/*
 * Names, writes, reads and deletes cache item files, each addressed by kind, extension, id and
 * part. cacheFolder() takes the root from the settings or works it out, cacheFilePath() adds the
 * item folder and file name, and the functions for single files start from that path. An empty
 * path means no usable folder, and they check for it before touching a file. Both ways of writing
 * fill a temp file beside the target and rename it as the last step. Clearing a folder works
 * through open descriptors instead of repeated path lookups.
 */
#include "platform/services/CacheFiles.h"

#include "platform/core/Base64.h"
#include "platform/core/ByteBuffer.h"
#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"
#include "platform/os/FileSync.h"
#include "platform/os/SpecialFolders.h"
#include "platform/services/SettingsStore.h"

#include <cerrno>
#include <cmath>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A const at namespace scope is normally private to its source file; the extern declaration in the
// header is what lets other files link to this one.
const char16_t* const CacheWriteFailedText =
    u"Unable to write cache file.  If you're using an external storage card, make sure it is plugged in and "
    u"working properly.";

namespace {

constexpr mode_t FolderMode = 0700;

// Makes one level only, so cacheFolder() has to call it for the title folder, the root and the
// kind folder in that order.
void makeFolder(const String& path) {
    std::string narrow = toUtf8(path);
    while (narrow.size() > 1 && narrow.back() == '/') {
        narrow.pop_back();
    }
    mkdir(narrow.c_str(), FolderMode);  // an existing folder or a missing parent is not reported here
}

// The size test keeps "/" itself from becoming an empty path.
std::string withoutTrailingSlash(const String& folder) {
    std::string narrow = toUtf8(folder);
    while (narrow.size() > 1 && narrow.back() == '/') {
        narrow.pop_back();
    }
    return narrow;
}

// Opens a folder for listing without following a link in its last step.
int openFolder(int at, const char* name) {
    return openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

std::vector<std::string> namesIn(int folderFd) {
    std::vector<std::string> names;
    // closedir() closes the descriptor it was given, so the list works on a duplicate and the
    // caller's stays open. Both share one read position, so a second listing needs a freshly
    // opened folder.
    int listFd = dup(folderFd);
    if (listFd < 0) {
        return names;
    }
    DIR* folder = fdopendir(listFd);
    if (folder == nullptr) {
        close(listFd);
        return names;
    }
    while (dirent* entry = readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    closedir(folder);
    return names;
}

// A link to a folder counts as no folder here, so the callers unlink the link itself and leave its
// target alone.
bool isRealFolder(int at, const std::string& name) {
    struct stat info;
    return fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
}

void deleteFilesAt(int folderFd) {
    // namesIn() has finished reading before the first deletion, so removing entries cannot disturb
    // the listing.
    for (const std::string& name : namesIn(folderFd)) {
        if (!isRealFolder(folderFd, name)) {
            unlinkat(folderFd, name.c_str(), 0);
        }
    }
}

// Id 12345 with part 2 and extension "png" gives "12345_2.png"; part 0 gives "12345.png". Adding
// 0.0 turns an id of -0 into 0, so that both write the same name.
void appendFileName(StringBuffer& out, double id, int32_t part, const char16_t* extension) {
    out.append(id + 0.0);
    if (part != 0) {
        out.append(u'_');
        out.append(part);
    }
    out.append(u'.');
    out.append(extension != nullptr ? extension : u"");
}

// A cache folder that is a symbolic link would lead writes, and a reset's deletions, to
// wherever it points: such a folder is refused as a linked file is.
bool isLinkedFolder(const String& path) {
    struct stat info;
    // The closing "/" has to go first: with it, lstat would follow the link and report the folder
    // behind it.
    return lstat(withoutTrailingSlash(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped. A call
// interrupted by a signal is repeated, and a length of 0 succeeds without writing.
bool writeAll(int fd, const uint8_t* bytes, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void cacheFolder(StringBuffer& out, const char16_t* kind, bool create) {
    out.clear();
    // A remembered root wins, and the card setting is looked at only while there is none.
    String root = settings().storageExtraFolder(kind);
    if (root.isEmpty()) {
        String card = settings().storageFolder(kind);
        std::string base = card.isEmpty() ? SpecialFolders::applicationData()
                                          : SpecialFolders::storageCardFolder(toUtf8(card));
        if (base.empty()) {
            return;
        }
        StringBuffer folder(fromUtf8(base));
        folder.append(u'/');
        folder.appendResource(2070);
        // The title folder is made even without create, while the root below it is left to create.
        makeFolder(folder.toString());
        folder.append(u"/Cache");
        root = folder.toString();
        if (create) {
            makeFolder(root);
        }
        // Remembered before the link check, so the check below has to run on every call, for a
        // remembered root as well as a new one.
        settings().setStorageExtraFolder(kind, root);
    } else if (create) {
        // The root may have been remembered by a call that did not create it (clearing the
        // cache before anything was written): a write must still find it.
        makeFolder(root);
    }
    out.append(root);
    // This comes before the kind folder is made, so nothing is created through a linked root.
    if (isLinkedFolder(root)) {
        out.clear();
        return;
    }
    if (kind != nullptr) {
        out.append(u'/');
        out.append(kind);
        if (create) {
            makeFolder(out.toString());
        }
        if (isLinkedFolder(out.toString())) {
            out.clear();
            return;
        }
    }
    out.append(u'/');
}

String cacheFolderPath(const char16_t* kind) {
    StringBuffer folder;
    cacheFolder(folder, kind, true);
    return folder.toString();
}

String cacheItemFolderName(double id) {
    StringBuffer name;
    // fmod keeps the id's sign; adding zero turns a remainder of -0 into 0, so -100 and 100 share
    // the folder "0" instead of one named "-0".
    name.append(std::fmod(id, 100.0) + 0.0);
    return name.toString();
}

String cacheFilePath(const char16_t* kind, const char16_t* extension, double id, int32_t part, bool create) {
    StringBuffer path;
    cacheFolder(path, kind, create);
    if (path.length() == 0) {
        return String();
    }
    path.append(cacheItemFolderName(id));
    // Without create the folders above may be missing; mkdir then fails quietly, and the caller
    // finds out when it opens or unlinks the file.
    makeFolder(path.toString());
    if (isLinkedFolder(path.toString())) {
        return String();
    }
    path.append(u'/');
    appendFileName(path, id, part, extension);
    return path.toString();
}

String writeCacheFile(const char16_t* kind, const char16_t* extension, bool base64, double id, int32_t part,
                      const uint8_t* bytes, int32_t& length) {
    // Four base64 characters carry three bytes, so 4000 characters ask for 3000 + 16. Unencoded
    // data is written straight from the caller's bytes and needs no real buffer.
    ByteBuffer decoded(base64 ? length / 4 * 3 + 16 : 1);
    const uint8_t* data = bytes;
    std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    if (base64) {
        base64Decode(decoded, reinterpret_cast<const char*>(bytes), length);
        data = decoded.data();
        size = static_cast<std::size_t>(decoded.length());
    }
    String path = cacheFilePath(kind, extension, id, part, true);
    // Cleared only after the input size has been used above. From here each way out that does not
    // reach the rename reports 0 to the caller.
    length = 0;
    if (path.isEmpty()) {
        throw Exception(String(CacheWriteFailedText));
    }
    std::string target = toUtf8(path);
    std::string::size_type slash = target.rfind('/');
    // The temp file sits in the target's own folder because rename replaces a file in one step
    // only within one file system. For "12345.png" the pattern is ".12345.png.XXXXXX", and
    // mkostemp fills in the X characters.
    std::string temp = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        // makeFolder() reports nothing, so a missing folder first shows here. Other errors do not
        // throw and are seen only as a length of 0.
        if (errno == ENOENT || errno == ENOTDIR) {
            throw Exception(String(CacheWriteFailedText));
        }
    } else {
        // The data reaches the disk before the file takes its name, so a power loss leaves the
        // old file or the whole new one, never a part of it under the final name.
        bool ok = fchmod(fd, 0600) == 0 && writeAll(fd, data, size) && FileSync::syncData(fd, temp);
        // close() stands on the left so that it runs even after a failed write; its own error also
        // stops the rename.
        ok = close(fd) == 0 && ok;
        if (ok && rename(temp.c_str(), target.c_str()) == 0) {
            FileSync::syncFolderOf(target);
            length = static_cast<int32_t>(size);
        } else {
            unlink(temp.c_str());
        }
    }
    StringBuffer name;
    name.append(kind != nullptr ? kind : u"");
    name.append(u"//");
    name.append(cacheItemFolderName(id));
    name.append(u'/');
    name.append(id + 0.0);
    name.append(u".png");
    return name.toString();
}

CacheFileWriter::CacheFileWriter(const char16_t* kind, const char16_t* extension, double id, int32_t part) {
    String path = cacheFilePath(kind, extension, id, part, true);
    if (path.isEmpty()) {
        throw Exception(String(CacheWriteFailedText));
    }
    m_target = toUtf8(path);
    const std::string::size_type slash = m_target.rfind('/');
    m_temp = m_target.substr(0, slash + 1) + "." + m_target.substr(slash + 1) + ".XXXXXX";
    m_fd = mkostemp(m_temp.data(), O_CLOEXEC);
    // A failed open leaves no descriptor and no temp file, so there is nothing to discard.
    if (m_fd < 0) {
        throw Exception(String(CacheWriteFailedText));
    }
    if (fchmod(m_fd, 0600) != 0) {
        // The destructor does not run for an object whose constructor throws, so the temp file has
        // to be removed here.
        discard();
        throw Exception(String(CacheWriteFailedText));
    }
}

CacheFileWriter::~CacheFileWriter() {
    discard();
}

// An m_fd of -1 means there is no open temp file, which makes repeated calls harmless and keeps
// the destructor from undoing a finished file.
void CacheFileWriter::discard() {
    if (m_fd >= 0) {
        close(m_fd);
        m_fd = -1;
        unlink(m_temp.c_str());
    }
}

bool CacheFileWriter::write(const uint8_t* bytes, std::size_t length) {
    if (m_fd < 0 || !writeAll(m_fd, bytes, length)) {
        // One failed piece ends the writer: the descriptor is gone, so later write() and finish()
        // calls return false.
        discard();
        return false;
    }
    m_written += static_cast<int64_t>(length);
    return true;
}

bool CacheFileWriter::finish() {
    if (m_fd < 0) {
        return false;
    }
    // Sync and close are separate statements so that the descriptor is closed even when the sync
    // fails.
    const bool synced = FileSync::syncData(m_fd, m_temp);
    const bool closed = close(m_fd) == 0;
    // Reset before the rename, so neither a second finish() nor the destructor closes a descriptor
    // number that may by then belong to another file.
    m_fd = -1;
    if (synced && closed && rename(m_temp.c_str(), m_target.c_str()) == 0) {
        FileSync::syncFolderOf(m_target);
        return true;
    }
    unlink(m_temp.c_str());
    return false;
}

std::unique_ptr<StringBuffer> readCacheFile(const char16_t* kind, const char16_t* extension, double id, int32_t part,
                                            bool* exists) {
    String path = cacheFilePath(kind, extension, id, part, false);
    int fd = path.isEmpty() ? -1 : open(toUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
    // A caller that passes exists only wants the test, so the descriptor is closed and no text is
    // read.
    if (exists != nullptr) {
        *exists = fd >= 0;
        if (fd >= 0) {
            close(fd);
        }
        return nullptr;
    }
    if (fd < 0) {
        return nullptr;
    }
    std::string bytes;
    char buffer[16384];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return std::make_unique<StringBuffer>(StringBuffer::fromUtf8(bytes.data(), static_cast<int>(bytes.size())));
}

void deleteCacheFile(const char16_t* kind, const char16_t* extension, double id, int32_t part) {
    String path = cacheFilePath(kind, extension, id, part, false);
    if (!path.isEmpty()) {
        unlink(toUtf8(path).c_str());
    }
}

void clearCacheFolder(const char16_t* kind) {
    StringBuffer folder;
    cacheFolder(folder, kind, false);
    if (folder.length() == 0) {
        return;
    }
    // The folder path ends in "/", which would make the open follow a link in spite of O_NOFOLLOW,
    // so it is cut off.
    int folderFd = openFolder(AT_FDCWD, withoutTrailingSlash(folder.toString()).c_str());
    if (folderFd < 0) {
        return;
    }
    for (const std::string& name : namesIn(folderFd)) {
        if (name[0] == '.') {
            continue;
        }
        if (isRealFolder(folderFd, name)) {
            // Opened relative to folderFd, so the name is looked up in the folder being cleared
            // even if its path has changed meanwhile.
            int itemFd = openFolder(folderFd, name.c_str());
            if (itemFd >= 0) {
                deleteFilesAt(itemFd);
                close(itemFd);
            }
            // Removes only an empty folder, which is why its files go first; an item folder that
            // still holds another folder stays.
            unlinkat(folderFd, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(folderFd, name.c_str(), 0);
        }
    }
    close(folderFd);
}

void deleteFilesIn(const String& folder) {
    int folderFd = openFolder(AT_FDCWD, withoutTrailingSlash(folder).c_str());
    if (folderFd >= 0) {
        deleteFilesAt(folderFd);
        close(folderFd);
    }
}
