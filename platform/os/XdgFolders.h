#pragma once
// Where the per-user folders live on Linux: the XDG base-directory variables, with the fallbacks
// the XDG rules give when a variable is unset, empty or not an absolute path. Paths are UTF-8.
#include <string>

class XdgFolders {
public:
    // $XDG_CONFIG_HOME, else ~/.config.
    static std::string configHome();
    // $XDG_DATA_HOME, else ~/.local/share.
    static std::string dataHome();
    // $XDG_CACHE_HOME, else ~/.cache.
    static std::string cacheHome();
    // $XDG_RUNTIME_DIR, else a folder of mode 0700 owned by this user under the temp folder
    // (created when missing); empty when no such folder can be had safely.
    static std::string runtimeDir();

    // The home folder: $HOME, else the password database's entry of this user.
    static std::string homeFolder();

    // The rule behind the first three: value when it is an absolute path, else home + fallback.
    static std::string resolve(const char* value, const std::string& home, const char* fallback);

    // Creates every missing folder of an absolute path with the given mode; true when the path
    // ends in a directory (an existing symbolic link at the last step is refused).
    static bool createFolders(const std::string& path, unsigned mode);
};
