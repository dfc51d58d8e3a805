#pragma once
// The platform's debug output stream, which the phone showed only to an attached debugger. On
// Linux it goes to stderr, and only while PHONID_DEBUG is set to a non-empty value other than
// "0", so normal runs stay quiet.
class DebugOutput {
public:
    static bool enabled();
    // printf-style text, written as one piece.
    static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
};
