/*
 * Wraps fsync with an optional probe that can refuse a sync before it is tried. The probe is one
 * atomic pointer shared by file and folder syncs.
 */
#include "platform/os/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

std::atomic<FileSync::Probe> s_probe{nullptr};

bool probeAllows(const std::string& path, bool folder) {
    // Loaded once, so a concurrent setProbe(nullptr) cannot clear it between test and call.
    FileSync::Probe probe = s_probe.load();
    return probe == nullptr || probe(path, folder);
}

bool syncDescriptor(int fd) {
    // A signal can interrupt fsync; only that error is retried.
    while (fsync(fd) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool FileSync::syncData(int fd, const std::string& path) {
    return probeAllows(path, false) && syncDescriptor(fd);
}

bool FileSync::syncFolderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    // "a" gives ".", "/a" gives "/", "/d/a" gives "/d".
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    if (!probeAllows(folder, true)) {
        return false;
    }
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = syncDescriptor(fd);
    close(fd);
    return ok;
}

void FileSync::setProbe(Probe probe) { s_probe.store(probe); }
