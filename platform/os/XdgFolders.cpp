/*
 * Looks up the per-user folders in the environment and makes missing ones. The config, data and
 * cache lookups go through resolve(), while the runtime folder has its own rule because it must
 * belong to this user alone. Nothing is kept between calls, so a changed variable shows at the
 * next call.
 */
#include "platform/os/XdgFolders.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string fromVariable(const char* name, const char* fallback) {
    return XdgFolders::resolve(std::getenv(name), XdgFolders::homeFolder(), fallback);
}

}  // namespace

// The two parts are joined with nothing between them, so the fallback must begin with "/":
// "/home/u" and "/.config" give "/home/u/.config".
std::string XdgFolders::resolve(const char* value, const std::string& home, const char* fallback) {
    // The XDG rules say a relative path in one of these variables is invalid and is ignored.
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    return home + fallback;
}

std::string XdgFolders::homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    // The text fields of entry point into this buffer, so the path has to be copied into the
    // returned string before the function ends.
    char buffer[4096];
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "/";
}

std::string XdgFolders::configHome() { return fromVariable("XDG_CONFIG_HOME", "/.config"); }

std::string XdgFolders::dataHome() { return fromVariable("XDG_DATA_HOME", "/.local/share"); }

std::string XdgFolders::cacheHome() { return fromVariable("XDG_CACHE_HOME", "/.cache"); }

std::string XdgFolders::runtimeDir() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const char* temp = std::getenv("TMPDIR");
    std::string folder = (temp != nullptr && temp[0] == '/') ? temp : "/tmp";
    folder += "/tolvane-runtime-" + std::to_string(static_cast<unsigned long>(geteuid()));
    // EEXIST is no failure here: the folder is normally left from an earlier run, and the lstat
    // below decides whether it can be used.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::string();
    }
    // The temp folder is shared by every user: take the folder only when it is a real
    // directory of ours that nobody else can enter.
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid() ||
        (info.st_mode & 0077) != 0) {
        return std::string();
    }
    return folder;
}

bool XdgFolders::createFolders(const std::string& path, unsigned mode) {
    if (path.empty() || path[0] != '/') {
        return false;
    }
    // Starting at 1 skips the leading "/". For "/a//b" the loop makes "/a", passes over the empty
    // step, then makes "/a//b".
    std::string::size_type position = 1;
    while (position <= path.size()) {
        std::string::size_type slash = path.find('/', position);
        if (slash == std::string::npos) {
            slash = path.size();
        }
        if (slash > position) {
            std::string part = path.substr(0, slash);
            if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) {
                return false;
            }
        }
        position = slash + 1;
    }
    struct stat info;
    // mkdir also gives EEXIST for a plain file, so only this check proves that the path ends in a
    // directory.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
