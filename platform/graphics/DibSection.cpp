/*
 * Allocates a zeroed pixel buffer and returns the bitmap only when both allocations succeed.
 */
#include "platform/graphics/DibSection.h"

#include <new>

std::unique_ptr<DibSection> DibSection::create(int32_t width, int32_t height, int32_t stride) {
    if (width < 0 || height < 0 || stride < width) {
        return nullptr;
    }
    std::unique_ptr<DibSection> dib(new (std::nothrow) DibSection);
    if (!dib) {
        return nullptr;
    }
    size_t count = static_cast<size_t>(stride) * static_cast<size_t>(height);
    // The trailing () zeroes the pixels, and an empty bitmap still gets one word, so bits() is not
    // null.
    dib->m_bits.reset(new (std::nothrow) uint16_t[count > 0 ? count : 1]());
    if (!dib->m_bits) {
        return nullptr;
    }
    dib->m_width = width;
    dib->m_height = height;
    dib->m_stride = stride;
    return dib;
}
