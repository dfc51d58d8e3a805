#pragma once
// Writes deflate streams bit by bit for the inflater tests: exact shapes no encoder makes on
// purpose (a match exactly 32768 back, an empty distance code) and every kind of malformed block.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

class DeflateWriter {
public:
    void bits(uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            bit((value >> i) & 1);
        }
    }

    // A Huffman code is sent most significant bit first.
    void code(uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) {
            bit((code >> i) & 1);
        }
    }

    void alignToByte() {
        while (m_bitCount != 0) {
            bit(0);
        }
    }

    void fixedHeader(bool final) {
        bits(final ? 1 : 0, 1);
        bits(1, 2);
    }

    void fixedSymbol(int symbol) {
        if (symbol < 144) {
            code(0x30 + symbol, 8);
        } else if (symbol < 256) {
            code(0x190 + symbol - 144, 9);
        } else if (symbol < 280) {
            code(symbol - 256, 7);
        } else {
            code(0xC0 + symbol - 280, 8);
        }
    }

    void fixedLiterals(const std::string& text) {
        for (unsigned char c : text) {
            fixedSymbol(c);
        }
    }

    // A length/distance pair in the fixed code.
    void fixedMatch(int length, int distance) {
        int symbol;
        int extra;
        int base;
        lengthSymbol(length, symbol, extra, base);
        fixedSymbol(symbol);
        bits(uint32_t(length - base), extra);
        distanceSymbol(distance, symbol, extra, base);
        code(uint32_t(symbol), 5);
        bits(uint32_t(distance - base), extra);
    }

    void storedBlock(const std::string& data, bool final) {
        bits(final ? 1 : 0, 1);
        bits(0, 2);
        alignToByte();
        const uint32_t length = uint32_t(data.size());
        bits(length, 16);
        bits(~length & 0xFFFF, 16);
        for (unsigned char c : data) {
            bits(c, 8);
        }
    }

    // Canonical codes for a list of lengths (RFC 1951, 3.2.2).
    static std::vector<uint32_t> canonicalCodes(const std::vector<int>& lengths) {
        int count[16] = {};
        for (int l : lengths) {
            ++count[l];
        }
        count[0] = 0;
        uint32_t next[16] = {};
        uint32_t c = 0;
        for (int bitsLength = 1; bitsLength < 16; ++bitsLength) {
            c = (c + uint32_t(count[bitsLength - 1])) << 1;
            next[bitsLength] = c;
        }
        std::vector<uint32_t> codes(lengths.size());
        for (size_t i = 0; i < lengths.size(); ++i) {
            if (lengths[i] != 0) {
                codes[i] = next[lengths[i]]++;
            }
        }
        return codes;
    }

    // A dynamic block header. The code-length code gives symbols 0-15 four bits each unless
    // codeLengthLengths is given; the lengths are sent one symbol each unless sequence (symbol,
    // extra value) pairs are given. Field values are sent as they stand, valid or not.
    struct DynamicHeader {
        std::vector<int> literalLengths;  // HLIT entries
        std::vector<int> distanceLengths;  // HDIST entries
        std::vector<int> codeLengthLengths;  // 19 entries in symbol order, or empty
        std::vector<std::pair<int, int>> sequence;
        int hlitField = -1;
        int hdistField = -1;
    };

    void dynamicHeader(bool final, const DynamicHeader& h) {
        bits(final ? 1 : 0, 1);
        bits(2, 2);
        bits(uint32_t(h.hlitField >= 0 ? h.hlitField : int(h.literalLengths.size()) - 257), 5);
        bits(uint32_t(h.hdistField >= 0 ? h.hdistField : int(h.distanceLengths.size()) - 1), 5);
        std::vector<int> clLengths = h.codeLengthLengths;
        if (clLengths.empty()) {
            clLengths.assign(19, 0);
            for (int s = 0; s < 16; ++s) {
                clLengths[size_t(s)] = 4;
            }
        }
        static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
        bits(19 - 4, 4);
        for (int i = 0; i < 19; ++i) {
            bits(uint32_t(clLengths[size_t(order[i])]), 3);
        }
        const std::vector<uint32_t> clCodes = canonicalCodes(clLengths);
        std::vector<std::pair<int, int>> sequence = h.sequence;
        if (sequence.empty()) {
            for (int l : h.literalLengths) {
                sequence.push_back({l, 0});
            }
            for (int l : h.distanceLengths) {
                sequence.push_back({l, 0});
            }
        }
        for (auto [symbol, extra] : sequence) {
            code(clCodes[size_t(symbol)], clLengths[size_t(symbol)]);
            if (symbol == 16) {
                bits(uint32_t(extra), 2);
            } else if (symbol == 17) {
                bits(uint32_t(extra), 3);
            } else if (symbol == 18) {
                bits(uint32_t(extra), 7);
            }
        }
        m_literalLengths = h.literalLengths;
        m_literalCodes = canonicalCodes(h.literalLengths);
        m_distanceLengths = h.distanceLengths;
        m_distanceCodes = canonicalCodes(h.distanceLengths);
    }

    // Symbols of the last dynamic header's codes.
    void literal(int symbol) { code(m_literalCodes[size_t(symbol)], m_literalLengths[size_t(symbol)]); }
    void distance(int symbol) { code(m_distanceCodes[size_t(symbol)], m_distanceLengths[size_t(symbol)]); }

    std::string bytes() const {
        std::string out = m_bytes;
        if (m_bitCount != 0) {
            out.push_back(char(m_current));
        }
        return out;
    }

    // The data as a gzip member with a minimal header and the trailer of decoded, what the data
    // decodes to (a malformed stream fails before its trailer, so any will do there).
    std::string gzip(const std::string& decoded = std::string()) const {
        return gzipHeader() + bytes() + gzipTrailer(decoded);
    }

    static std::string gzipHeader() { return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10); }

    // CRC-32 and length, little-endian, as zlib computes them.
    static std::string gzipTrailer(const std::string& decoded) {
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(decoded.data()), uInt(decoded.size())));
        const uint32_t size = uint32_t(decoded.size());
        std::string out;
        for (uint32_t word : {crc, size}) {
            for (int shift = 0; shift < 32; shift += 8) {
                out.push_back(char((word >> shift) & 0xFF));
            }
        }
        return out;
    }

    static void lengthSymbol(int length, int& symbol, int& extra, int& base) {
        static const int bases[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
        static const int extras[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
        int i = 28;
        while (bases[i] > length) {
            --i;
        }
        symbol = 257 + i;
        extra = extras[i];
        base = bases[i];
    }

    static void distanceSymbol(int distance, int& symbol, int& extra, int& base) {
        static const int bases[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                      33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                      1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
        int i = 29;
        while (bases[i] > distance) {
            --i;
        }
        symbol = i;
        extra = i < 4 ? 0 : (i - 2) / 2;
        base = bases[i];
    }

private:
    void bit(uint32_t b) {
        m_current |= uint8_t(b << m_bitCount);
        if (++m_bitCount == 8) {
            m_bytes.push_back(char(m_current));
            m_current = 0;
            m_bitCount = 0;
        }
    }

    std::string m_bytes;
    uint8_t m_current = 0;
    int m_bitCount = 0;
    std::vector<int> m_literalLengths;
    std::vector<uint32_t> m_literalCodes;
    std::vector<int> m_distanceLengths;
    std::vector<uint32_t> m_distanceCodes;
};
