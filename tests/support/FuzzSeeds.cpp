/*
 * Saves a test's input as a seed file when the environment asks for it. Errors on the way are
 * dropped, so they do not fail the calling test.
 */
#include "tests/support/FuzzSeeds.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testsupport {

void saveFuzzSeed(const char* target, const void* data, std::size_t size) {
    const char* root = std::getenv("TOLVANE_FUZZ_SEEDS");
    // The limit is 1048576 bytes; an input of exactly that size is still written.
    if (root == nullptr || *root == '\0' || size > (1u << 20)) {
        return;
    }
    // Name the seed by its content so the same input written twice stays one file.
    std::uint64_t hash = 1469598103934665603ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ull;
    }
    std::filesystem::path folder = std::filesystem::path(root) / target;
    // Taking the error here keeps create_directories from throwing. Without the folder the stream
    // does not open and the write has no effect.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    char name[32];
    std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace testsupport
