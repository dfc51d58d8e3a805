#pragma once
// A 16-bit RGB565 memory bitmap with rows top-down: the display's back buffer, and the copy a
// surface draws text into while its device context is out. Allocation never throws.
#include <cstddef>
#include <cstdint>
#include <memory>

class DibSection {
public:
    // A bitmap of stride x rows pixels, all 0; null when memory runs out.
    static std::unique_ptr<DibSection> create(int32_t width, int32_t height, int32_t stride);

    uint16_t* bits() const { return m_bits.get(); }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    int32_t stride() const { return m_stride; }
    size_t sizeInBytes() const { return static_cast<size_t>(m_stride) * static_cast<size_t>(m_height) * 2; }

private:
    DibSection() = default;

    std::unique_ptr<uint16_t[]> m_bits;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_stride = 0;
};
