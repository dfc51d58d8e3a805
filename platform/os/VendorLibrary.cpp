/*
 * Turns a plain file name into a full path under the configured folder and wraps the dynamic
 * loader's open and lookup calls.
 */
#include "platform/os/VendorLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>

void* VendorLibrary::load(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    const std::string fileName = name;
    if (fileName.find('/') != std::string::npos || fileName == "." || fileName == "..") {
        return nullptr;
    }
    const char* folder = std::getenv("PHONID_VENDOR_DIR");
    if (folder == nullptr || folder[0] != '/') {
        return nullptr;
    }
    // A path with a slash is opened as it stands: the loader searches nowhere else.
    std::string path = folder;
    if (path.back() != '/') {
        path += '/';
    }
    path += fileName;
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the library's symbols from satisfying other libraries.
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* VendorLibrary::entryPoint(void* library, const char* name) {
    if (library == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(library, name);
}
