#pragma once
// Unit tests hand the inputs they generate to the fuzz targets as seeds: when the variable
// TOLVANE_FUZZ_SEEDS names a folder, saveFuzzSeed writes the bytes to <folder>/<target>/.
#include <cstddef>
#include <string>

namespace testsupport {

void saveFuzzSeed(const char* target, const void* data, std::size_t size);

inline void saveFuzzSeed(const char* target, const std::string& bytes) {
    saveFuzzSeed(target, bytes.data(), bytes.size());
}

}  // namespace testsupport
