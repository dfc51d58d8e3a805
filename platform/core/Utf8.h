#pragma once
// UTF-8 at the edges of the program (files, sockets, the terminal, exception texts, server
// replies). decodeUtf8 is the one decoder behind StringBuffer::fromUtf8 and the XML reader.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/String.h"

// Decodes count bytes into out, which has room for count units, and returns the units written.
// Well-formed text decodes as it stands (four-byte forms become surrogate pairs). Each ill-formed
// sequence becomes one U+FFFD and decoding resumes at the byte after it, as Unicode recommends
// (a maximal subpart: a lead byte and the continuation bytes that may follow it so far): an
// overlong form, an encoded surrogate or a value above U+10FFFF never decodes to a character.
int decodeUtf8(const uint8_t* bytes, int count, char16_t* out);

// Surrogate pairs become four-byte forms; a lone surrogate keeps its three-byte form.
std::string toUtf8(const String& text);
// Decoded by decodeUtf8.
String fromUtf8(std::string_view bytes);
