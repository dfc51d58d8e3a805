#pragma once
// UTF-8 at the edges of the program (files, sockets, the terminal, exception texts).
#include <string>
#include <string_view>

#include "platform/core/String.h"

// Surrogate pairs become four-byte forms; a lone surrogate keeps its three-byte form.
std::string toUtf8(const String& text);
// Decoded by the rules of StringBuffer::fromUtf8.
String fromUtf8(std::string_view bytes);
