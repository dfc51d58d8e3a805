#pragma once
// The entry points and parameter blocks of the CDMA handset makers' libraries ("StellibCDMA.dll",
// "urilstellib.dll") as this library calls them. Every entry point returns 0 on success.
#include <cstdint>

struct StelNaiParam {
    uint32_t profile;
    uint32_t capacity;  // characters text holds
    uint32_t length;    // characters the library wrote
    char16_t text[511];
};

struct StelMipParam {
    uint32_t profile;
};

// The MIP query writes its result into 192 bytes; the identifier is narrow text from this offset.
constexpr uint32_t StelMipResultSize = 192;
constexpr uint32_t StelMipNaiOffset = 5;

struct StelMeid {
    uint32_t high;
    uint32_t low;
};

extern "C" {
using StelInitializeFunction = int (*)(void** handle);
using StelGetNaiParamFunction = int (*)(void* handle, StelNaiParam* param);
using StelGetMipNaiFunction = int (*)(const StelMipParam* param, uint8_t* result);
using StelGetMeidFunction = int (*)(int which, StelMeid* meid);
}
