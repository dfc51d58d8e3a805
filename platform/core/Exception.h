#pragma once
// The one exception type of the program: streams, parsers, HTTP and engine tasks throw it with
// a text that says what failed. what() gives the same text as UTF-8 for logs and the terminal.
#include <exception>
#include <string>

#include "platform/core/String.h"

class Exception : public std::exception {
public:
    explicit Exception(String message);

    const String& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    String m_message;
    std::string m_utf8;
};
