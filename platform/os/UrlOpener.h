#pragma once
// Hands a web address to the desktop's browser (xdg-open), the way the phone's shell opened links.
// Only http and https addresses without control characters are passed on, as one
// argument of a spawned program, never through a shell; the child is reaped in the background.
#include <string>

class UrlOpener {
public:
    // True when the opener program was started.
    static bool open(const std::string& url);

    // The rule open applies before starting anything.
    static bool isOpenable(const std::string& url);

    // Test seam: the program started in place of "xdg-open" (looked up on PATH like it).
    static void setProgramForTesting(const std::string& program);
};
