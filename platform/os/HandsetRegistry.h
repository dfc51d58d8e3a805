#pragma once
// The handset's machine-wide registry values that the device identity library reads (identity
// values a maker stores under its own key, the motion sensor's change value). On Linux they live
// in the user's registry file beside the reader's own keys, under the same key paths; a handset
// that stores nothing there simply reads as empty.
#include <cstdint>
#include <string>

class HandsetRegistry {
public:
    // Reads a text value into a buffer of bufferBytes the way the phone's registry query does: a
    // missing key or value, a value that is not text, or one that does not fit (terminating zero
    // included) reads as false and leaves text empty.
    static bool queryString(const std::u16string& keyPath, const std::u16string& valueName, std::u16string* text,
                            uint32_t bufferBytes);

    // Called with the value's new data when a watched value changes.
    using ChangeCallback = void (*)(const void* data, uint32_t size, void* context);

    // Change notification on one value: the callback runs on the watch's own thread each time a
    // save (by any process) leaves the value present with data other than it had before. The
    // handle is 0 when no watch could be made.
    static uintptr_t watchValue(const std::u16string& keyPath, const std::u16string& valueName,
                                ChangeCallback callback, void* context);
    // Ends a watch and waits for its thread; false for 0. After it returns the callback is not
    // called again.
    static bool closeWatch(uintptr_t handle);
};
