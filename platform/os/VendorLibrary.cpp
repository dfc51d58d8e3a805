#include "platform/os/VendorLibrary.h"

#include <cstdlib>
#include <dlfcn.h>
#include <string>

void* VendorLibrary::load(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    std::string path = name;
    const char* folder = std::getenv("PHONID_VENDOR_DIR");
    if (folder != nullptr && folder[0] != '\0') {
        path = std::string(folder) + "/" + name;
    }
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* VendorLibrary::entryPoint(void* library, const char* name) {
    if (library == nullptr || name == nullptr) {
        return nullptr;
    }
    return dlsym(library, name);
}
