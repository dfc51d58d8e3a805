#pragma once
// Libraries that handset makers put on their phones, loaded by their exact names and asked for
// entry points by name. On Linux a name is looked up by the dynamic loader's usual search, or in
// the folder PHONID_VENDOR_DIR names when that is set; no maker's library exists on a desktop,
// so every load normally fails and the callers report nothing.
class VendorLibrary {
public:
    // The library's handle, or nullptr when it cannot be loaded. Libraries are never unloaded.
    static void* load(const char* name);
    // The entry point, or nullptr when the library does not export it.
    static void* entryPoint(void* library, const char* name);
};
