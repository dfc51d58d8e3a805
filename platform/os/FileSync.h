#pragma once
// Makes a file written beside its final name and renamed into place survive a power loss: the
// file's data is synced before the rename, and the folder that holds the new name after it. The
// registry and the cache files both replace their files this way.
#include <string>

class FileSync {
public:
    // fsync of an open file; false when its data may not have reached the disk.
    static bool syncData(int fd, const std::string& path);
    // fsync of the folder that holds path, so that a rename into it is kept.
    static bool syncFolderOf(const std::string& path);

    // Test seam: called before each sync with the file's path (or the folder's) and whether it
    // is a folder; a probe that returns false makes that sync fail. Null restores plain syncs.
    using Probe = bool (*)(const std::string& path, bool folder);
    static void setProbe(Probe probe);
};
