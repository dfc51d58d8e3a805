#pragma once
// The colour model: colours travel as 0x00BBGGRR values (red in the low byte, the top byte
// ignored) and are stored as 16-bit RGB565 words. The blends here are the exact per-field rules
// that every raster kernel and the text layer's glyph blending share.
#include <cstdint>

using ColorRef = uint32_t;

// 0x00BBGGRR -> RGB565: top five bits of red, top six of green, top five of blue.
constexpr uint16_t toRgb565(ColorRef c) {
    return static_cast<uint16_t>(((c & 0xF8u) << 8) | ((c & 0xFC00u) >> 5) | ((c >> 19) & 0x1Fu));
}

// 8-bit channels (0-255) -> RGB565.
constexpr uint16_t rgb565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r & 0xF8u) << 8) | ((g & 0xFCu) << 3) | ((b & 0xFFu) >> 3));
}

// The grey whose three channels are the 8-bit value a; used for alpha masks.
constexpr uint16_t grey565(uint32_t a) { return rgb565(a, a, a); }

// 8-bit channels of a stored pixel, low bits zero (no replication).
constexpr uint32_t red8(uint16_t p) { return (p >> 8) & 0xF8u; }
constexpr uint32_t green8(uint16_t p) { return (p >> 3) & 0xFCu; }
constexpr uint32_t blue8(uint16_t p) { return (p & 0x1Fu) << 3; }

// RGB565 -> 0x00BBGGRR with the channels as above.
constexpr ColorRef toColorRef(uint16_t p) { return red8(p) | (green8(p) << 8) | (blue8(p) << 16); }

// Spreads the three fields of one pixel so that each has room for a product with a 5-bit weight:
// blue in bits 0-4, red in 11-15, green in 21-26.
constexpr uint32_t spread565(uint16_t p) { return (p | (static_cast<uint32_t>(p) << 16)) & 0x07E0F81Fu; }
constexpr uint16_t unspread565(uint32_t x) {
    x &= 0x07E0F81Fu;
    return static_cast<uint16_t>(x | (x >> 16));
}

// Mixes destination d towards s with weight w (0-31): each field becomes
// d + floor((s - d) * w / 32). Written as (s*w + d*(32-w)) >> 5, which is the same value and
// needs no sign handling; no field's sum can reach the next field.
constexpr uint16_t blend565(uint16_t d, uint16_t s, uint32_t w) {
    return unspread565((spread565(s) * w + spread565(d) * (32u - w)) >> 5);
}

// Same as blend565 with both pixels already spread.
constexpr uint32_t blendSpread(uint32_t d, uint32_t s, uint32_t w) { return (s * w + d * (32u - w)) >> 5; }

// Each field becomes floor(d/2) + floor(s/2).
constexpr uint16_t half565(uint16_t d, uint16_t s) {
    return static_cast<uint16_t>(((d & 0xF7DFu) >> 1) + ((s & 0xF7DFu) >> 1));
}

// half565 on two pixels held in one 32-bit word.
constexpr uint32_t half565x2(uint32_t d, uint32_t s) { return ((d >> 1) & 0x7BEF7BEFu) + ((s >> 1) & 0x7BEF7BEFu); }
