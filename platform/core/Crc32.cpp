#include "platform/core/Crc32.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define TOLVANE_CRC32_FOLDING 1
#endif

namespace {

struct Tables {
    uint32_t t[8][256];
};

constexpr Tables makeTables() {
    Tables x{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) {
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        x.t[0][i] = c;
    }
    for (int s = 1; s < 8; ++s) {
        for (int i = 0; i < 256; ++i) {
            const uint32_t prev = x.t[s - 1][i];
            x.t[s][i] = (prev >> 8) ^ x.t[0][prev & 0xFF];
        }
    }
    return x;
}

constexpr Tables Table = makeTables();

#ifdef TOLVANE_CRC32_FOLDING

// Carry-less multiplication folds the data 128 bytes per step into eight 128-bit remainders, then
// into one, which a Barrett reduction turns into the 32-bit remainder: many times the speed of the
// tables, so checking a gzip member costs little beside inflating it. Each constant is x^k modulo
// the polynomial, bit-reflected: k = d + 32 and d - 32 for a fold across d bits (1024, 512 and
// 128), then x^64 for 64 bits to 32, then the polynomial and its Barrett quotient.
#define TOLVANE_FOLDING_TARGET __attribute__((target("pclmul,sse4.1")))

TOLVANE_FOLDING_TARGET inline __m128i load(const uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// x times the two halves of k, added to next.
TOLVANE_FOLDING_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

// n is at least 64 and a multiple of 16; crc and the result are the inverted running values.
TOLVANE_FOLDING_TARGET uint32_t foldCrc(uint32_t crc, const uint8_t* p, std::size_t n) {
    const __m128i fold128 = _mm_set_epi64x(0x14A7FE880, 0x1E88EF372);
    const __m128i fold64 = _mm_set_epi64x(0x1C6E41596, 0x154442BD4);
    const __m128i fold16 = _mm_set_epi64x(0x0CCAA009E, 0x1751997D0);
    const __m128i to32 = _mm_set_epi64x(0, 0x163CD6124);
    const __m128i barrett = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);

    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = load(p + 16);
    __m128i x3 = load(p + 32);
    __m128i x4 = load(p + 48);
    if (n >= 128) {
        __m128i x5 = load(p + 64);
        __m128i x6 = load(p + 80);
        __m128i x7 = load(p + 96);
        __m128i x8 = load(p + 112);
        p += 128;
        n -= 128;
        while (n >= 128) {
            x1 = fold(x1, fold128, load(p));
            x2 = fold(x2, fold128, load(p + 16));
            x3 = fold(x3, fold128, load(p + 32));
            x4 = fold(x4, fold128, load(p + 48));
            x5 = fold(x5, fold128, load(p + 64));
            x6 = fold(x6, fold128, load(p + 80));
            x7 = fold(x7, fold128, load(p + 96));
            x8 = fold(x8, fold128, load(p + 112));
            p += 128;
            n -= 128;
        }
        x1 = fold(x1, fold64, x5);
        x2 = fold(x2, fold64, x6);
        x3 = fold(x3, fold64, x7);
        x4 = fold(x4, fold64, x8);
    } else {
        p += 64;
        n -= 64;
    }
    while (n >= 64) {
        x1 = fold(x1, fold64, load(p));
        x2 = fold(x2, fold64, load(p + 16));
        x3 = fold(x3, fold64, load(p + 32));
        x4 = fold(x4, fold64, load(p + 48));
        p += 64;
        n -= 64;
    }
    x1 = fold(x1, fold16, x2);
    x1 = fold(x1, fold16, x3);
    x1 = fold(x1, fold16, x4);
    while (n >= 16) {
        x1 = fold(x1, fold16, load(p));
        p += 16;
        n -= 16;
    }
    // 128 bits to 64, then to 32.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, fold16, 0x10));
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), to32, 0x00), _mm_srli_si128(x1, 4));
    // Barrett reduction.
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, low32), barrett, 0x00);
    return uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, q), 1));
}

bool canFold() {
    static const bool supported = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return supported;
}

#endif

}  // namespace

uint32_t crc32Update(uint32_t crc, const uint8_t* p, std::size_t n) {
    const auto& t = Table.t;
    crc = ~crc;
#ifdef TOLVANE_CRC32_FOLDING
    if (n >= 64 && canFold()) {
        const std::size_t whole = n & ~std::size_t(15);
        crc = foldCrc(crc, p, whole);
        p += whole;
        n -= whole;
    }
#endif
    while (n >= 8) {
        uint64_t v;
        std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        v = __builtin_bswap64(v);
#endif
        v ^= crc;
        crc = t[7][v & 0xFF] ^ t[6][(v >> 8) & 0xFF] ^ t[5][(v >> 16) & 0xFF] ^ t[4][(v >> 24) & 0xFF] ^
              t[3][(v >> 32) & 0xFF] ^ t[2][(v >> 40) & 0xFF] ^ t[1][(v >> 48) & 0xFF] ^ t[0][v >> 56];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) {
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    }
    return ~crc;
}
