#pragma once
// Image files are read whole into memory before decoding: a mapped cache file that the engine
// replaces meanwhile would fault under the reader. Paths are resolved against the program's
// folder the way the phone resolved them against the module's.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/graphics/GraphicsResult.h"

class ImageFile {
public:
    static constexpr size_t PathCapacity = 4096;

    ImageFile() = default;
    ~ImageFile() { close(); }
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;

    // Reads the whole file: SURFACE_E_FILE when it cannot be opened or read, E_OUTOFMEMORY when
    // its bytes do not fit in memory.
    GraphicsResult open(const char16_t* path);
    void close();

    const uint8_t* data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// A path beginning with '/' is copied unchanged; any other is appended to the folder of the
// program's own file. E_INVALIDARG for a null argument or a result that does not fit the
// capacity (in characters, terminator included); SURFACE_E_FILE when the program's folder is
// unknown.
GraphicsResult resolveModulePath(char16_t* buffer, const char16_t* path, size_t capacity);
