/*
 * Checks an address, then starts the opener program with it and leaves a detached thread to
 * collect the exit status. The program name is shared state, read and replaced under
 * s_programLock.
 */
#include "platform/os/UrlOpener.h"

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

std::mutex s_programLock;
std::string s_program = "xdg-open";

// Only text is folded to lower case, so prefix must already be lower case.
bool startsWithIgnoringCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i) {
        if (i >= text.size()) {
            return false;
        }
        char ch = text[i];
        if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch + 32);
        }
        if (ch != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool UrlOpener::isOpenable(const std::string& url) {
    std::size_t scheme = startsWithIgnoringCase(url, "http://")    ? 7
                         : startsWithIgnoringCase(url, "https://") ? 8
                                                                   : 0;
    if (scheme == 0 || url.size() == scheme) {
        return false;
    }
    for (char ch : url) {
        // Unsigned, because bytes of UTF-8 text could be negative as char and would then count as
        // below 0x20.
        auto byte = static_cast<unsigned char>(ch);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return true;
}

bool UrlOpener::open(const std::string& url) {
    if (!isOpenable(url)) {
        return false;
    }
    std::string program;
    {
        std::lock_guard<std::mutex> hold(s_programLock);
        // Copied so the lock is not held during the spawn and argv can point at storage of its
        // own.
        program = s_program;
    }
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    // Returns an error number rather than -1. Success says nothing about whether the program later
    // managed to show the address.
    if (posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    // The caller does not wait for the browser; a detached thread collects the child's status so
    // no zombie stays behind.
    try {
        // child is captured by value because open() returns while the thread still waits.
        std::thread([child]() {
            int status = 0;
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // Without a thread the child is left for the process's end; the link was opened.
    }
    return true;
}

void UrlOpener::setProgramForTesting(const std::string& program) {
    std::lock_guard<std::mutex> hold(s_programLock);
    s_program = program;
}
