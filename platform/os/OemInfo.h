#pragma once
// The OEM information text the phone's system parameters call answers (maker and model). On
// Linux it is the host's uname text, as the reader's device services send it, unless
// PHONID_OEM_TEXT names another (a deployment that stands in for a given handset).
#include <cstdint>
#include <string>

class OemInfo {
public:
    // The text, UTF-16.
    static std::u16string text();
    // The system call's form: copies the text with its terminating zero into buffer when it fits
    // bufferBytes; false (buffer untouched) when it does not.
    static bool query(char16_t* buffer, uint32_t bufferBytes);
};
