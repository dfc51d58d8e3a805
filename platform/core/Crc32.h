#pragma once
// The CRC-32 that gzip members carry in their trailer (reflected polynomial 0xEDB88320, the same
// value zlib's crc32 gives), computed eight bytes per step from tables built at compile time.
#include <cstddef>
#include <cstdint>

// Continues crc (0 to start) over n bytes and returns the new value.
uint32_t crc32Update(uint32_t crc, const uint8_t* bytes, std::size_t n);
