#pragma once
// Libraries that handset makers put on their phones, loaded by their exact names and asked for
// entry points by name. On Linux a library is loaded only from the absolute folder that
// PHONID_VENDOR_DIR names, by its full path there: never through the dynamic loader's search
// (LD_LIBRARY_PATH, the system folders) or from the working directory, so no library that happens
// to carry a maker's name runs inside the client. Without that folder nothing loads, and the
// callers report nothing, as on a phone without the maker's library.
class VendorLibrary {
public:
    // The library's handle, or nullptr when it cannot be loaded: no folder set, a relative folder,
    // or a name that is not a plain file name. Libraries are never unloaded.
    static void* load(const char* name);
    // The entry point, or nullptr when the library does not export it.
    static void* entryPoint(void* library, const char* name);
};
