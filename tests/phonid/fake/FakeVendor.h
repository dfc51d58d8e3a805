#pragma once
// What the tests tell the stand-in maker libraries to answer.
#include <cstdint>

extern "C" {
// StellibCDMA.dll: the MEID call's result and words, and the NAI block's text and claimed length.
using FakeSetMeidFunction = void (*)(int result, uint32_t high, uint32_t low);
using FakeSetNaiParamFunction = void (*)(const char16_t* text, uint32_t claimedLength);
// urilstellib.dll: the call's result and the bytes written at the identifier's offset.
using FakeSetMipReplyFunction = void (*)(int result, const char* bytes, uint32_t size);
}
