/*
 * Turns deflate bits into bytes through a resumable loop. read and inflateAll call produce, which
 * lets decode run up to an output limit and then adds the new bytes to the CRC. decode picks its
 * step by m_state; a match cut off by the limit waits in m_matchRemaining and goes first. Huffman
 * data takes huffmanFast while both buffers have room and huffmanSlow near their edges, over the
 * same tables and bit word. Errors are thrown in mid-step, so no decoding may follow a Failure.
 */
#include "platform/core/Inflater.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Crc32.h"

namespace {

// Table entries: bits 0-3 the code bits to drop, bits 4-7 the extra bits that follow (or, for a
// subtable link, the subtable's index width), bits 16-31 the value (literal, length or distance
// base, or the subtable's offset).
constexpr uint32_t Literal = 0x100;
constexpr uint32_t Subtable = 0x200;
constexpr uint32_t EndOfBlock = 0x400;
constexpr uint32_t Invalid = 0x800;

// Codes up to the root width resolve in one lookup, longer ones need a subtable. Code lengths of
// the code-length alphabet are 3-bit numbers, at most 7, so that table has no subtables.
constexpr unsigned LitlenBits = 10;
constexpr unsigned DistBits = 8;
constexpr unsigned CodeLengthBits = 7;
// Far above what any complete code needs (1334 and 402 entries); the builder checks the bound.
constexpr int LitlenTableSize = 4096;
constexpr int DistTableSize = 1024;

// Room kept free behind the output position so one fast step (a literal pair or one match of
// up to 258 bytes copied in 8-byte words) never writes past the buffer.
constexpr int FastOutputSlack = 258 + 16;
// One fast step may refill twice: the first moves at most 7 bytes on and the second loads 8, so at
// most 15 bytes are touched.
constexpr int FastInputBytes = 16;
// The streaming buffer: the history plus room to decode a caller's request in one piece.
constexpr int StreamWorkSize = 65536;

constexpr uint16_t LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                     2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t DistBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                   33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                   1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t DistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                   6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct Templates {
    uint32_t litlen[288];
    uint32_t dist[32];
    uint32_t codeLength[19];
};

// Entries start without a code length, which buildTable ORs into the low four bits. Symbol 266,
// for example, has base 13 and one extra bit, stored as (13 << 16) | (1 << 4), and stands for
// lengths 13 and 14.
constexpr Templates makeTemplates() {
    Templates t{};
    for (uint32_t s = 0; s < 256; ++s) {
        t.litlen[s] = Literal | (s << 16);
    }
    t.litlen[256] = EndOfBlock;
    for (int s = 257; s < 286; ++s) {
        t.litlen[s] = (uint32_t(LengthBase[s - 257]) << 16) | (uint32_t(LengthExtra[s - 257]) << 4);
    }
    t.litlen[286] = t.litlen[287] = Invalid;
    for (int s = 0; s < 30; ++s) {
        t.dist[s] = (uint32_t(DistBase[s]) << 16) | (uint32_t(DistExtra[s]) << 4);
    }
    t.dist[30] = t.dist[31] = Invalid;
    for (uint32_t s = 0; s < 19; ++s) {
        t.codeLength[s] = s << 16;
    }
    return t;
}

constexpr Templates SymbolTemplates = makeTemplates();

// Fills a canonical decoding table (a primary table of 2^root entries with subtables behind it
// for longer codes). Refuses over-subscribed and incomplete codes; the two incomplete forms that
// encoders really write, a single code of length 1 and an empty code, are accepted for the
// literal/length and distance alphabets, and meeting their unused codes fails later.
bool buildTable(uint32_t* table, int tableSize, unsigned root, const uint8_t* lens, int n,
                const uint32_t* templates, bool codeLengthCode) {
    uint16_t count[16] = {};
    for (int i = 0; i < n; ++i) {
        ++count[lens[i]];
    }
    unsigned max = 15;
    while (max > 0 && count[max] == 0) {
        --max;
    }
    // Slots that no code claims stay invalid. Their length of 1 makes decodeSlow wait for one
    // counted bit before it reports the bad code.
    std::fill(table, table + (size_t(1) << root), Invalid | 1);
    if (max == 0) {
        return !codeLengthCode;
    }
    // Codes still free at each length: doubled per extra bit, less the codes of that length.
    // Lengths 1, 2, 2 leave 1 and then 0, a complete code; lengths 1, 1, 1 give 2 - 3 = -1,
    // over-subscribed.
    int left = 1;
    for (unsigned len = 1; len <= 15; ++len) {
        left <<= 1;
        left -= count[len];
        if (left < 0) {
            return false;
        }
    }
    if (left > 0 && (codeLengthCode || max != 1)) {
        return false;
    }

    uint16_t offsets[16];
    offsets[1] = 0;
    for (unsigned len = 1; len < 15; ++len) {
        offsets[len + 1] = uint16_t(offsets[len] + count[len]);
    }
    uint16_t sorted[288];
    for (int s = 0; s < n; ++s) {
        if (lens[s] != 0) {
            sorted[offsets[lens[s]]++] = uint16_t(s);
        }
    }

    unsigned len = 1;
    while (count[len] == 0) {
        ++len;
    }
    unsigned huff = 0;  // the current code, bit-reversed
    unsigned sym = 0;
    unsigned curr = root;
    unsigned drop = 0;
    const unsigned mask = (1u << root) - 1;
    unsigned low = ~0u;
    uint32_t* next = table;
    int used = 1 << root;
    for (;;) {
        const uint32_t here = templates[sorted[sym]] | (len - drop);
        // A code shorter than the index leaves upper index bits free, so its entry repeats every
        // 2^length slots. With a root of 10, an 8-bit code fills four slots, 256 apart.
        unsigned incr = 1u << (len - drop);
        unsigned fill = 1u << curr;
        do {
            fill -= incr;
            next[(huff >> drop) + fill] = here;
        } while (fill != 0);

        // Adds one to the reversed code, carrying from the top bit downwards, because the stream
        // delivers a code's first bit lowest. Two-bit codes come as 0, 2, 1, 3. A longer next code
        // needs no extra shift: its appended zero bits land on top.
        incr = 1u << (len - 1);
        while (huff & incr) {
            incr >>= 1;
        }
        if (incr != 0) {
            huff &= incr - 1;
            huff += incr;
        } else {
            huff = 0;
        }

        ++sym;
        if (--count[len] == 0) {
            if (len == max) {
                break;
            }
            len = lens[sorted[sym]];
        }

        // A long code with new low root bits opens a subtable right behind the previous table. low
        // starts as ~0u, which no masked code equals, so the first long code opens one too.
        if (len > root && (huff & mask) != low) {
            if (drop == 0) {
                drop = root;
            }
            next += size_t(1) << curr;
            curr = len - drop;
            // Widens the subtable until the codes still to place fill it. With a root of 10 and
            // one 11-bit and two 12-bit codes left, one index bit gives room 2, less 1 leaves 1,
            // so it grows to two bits, 4 slots.
            int room = 1 << curr;
            while (curr + drop < max) {
                room -= count[curr + drop];
                if (room <= 0) {
                    break;
                }
                ++curr;
                room <<= 1;
            }
            used += 1 << curr;
            if (used > tableSize) {
                return false;
            }
            low = huff & mask;
            table[low] = Subtable | (uint32_t(next - table) << 16) | (curr << 4) | root;
        }
    }
    return true;
}

inline uint64_t loadLittle64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

}  // namespace

Inflater::Inflater(ReadFunction read, void* context, int wholeOutputSize)
    : m_readFunction(read),
      m_context(context),
      m_in(new uint8_t[InputBlockSize + 32]),
      m_outCapacity(wholeOutputSize >= 0 ? wholeOutputSize : HistorySize + StreamWorkSize + FastOutputSlack),
      m_whole(wholeOutputSize >= 0),
      m_litlen(new uint32_t[LitlenTableSize]),
      m_dist(new uint32_t[DistTableSize]) {
    // Allocated in the body because m_out is declared before m_outCapacity, so an initialiser
    // would read the capacity too early.
    m_out.reset(new uint8_t[size_t(std::max(m_outCapacity, 1))]);
}

Inflater::~Inflater() = default;

void Inflater::fail(Error error) {
    throw Failure{error};
}

bool Inflater::refillInput() {
    if (m_sourceEnded) {
        return false;
    }
    // Unread bytes move to the front. Callers come with fewer than 16 left, so these and a full
    // block fit in the buffer. After the source has ended the result is false even with bytes
    // left; callers that use it ask only when none are.
    const int rest = m_inEnd - m_inPos;
    std::memmove(m_in.get(), m_in.get() + m_inPos, size_t(rest));
    m_inPos = 0;
    m_inEnd = rest;
    const int got = m_readFunction(m_context, m_in.get() + rest, InputBlockSize);
    if (got <= 0) {
        m_sourceEnded = true;
        return rest > 0;
    }
    m_inEnd += std::min(got, InputBlockSize);
    return true;
}

void Inflater::pullByte() {
    if (m_inPos >= m_inEnd && !refillInput()) {
        // Stand-in zeros let a code near the end be looked up; using them is caught in consume.
        if (++m_padBytes > 8) {
            fail(Error::TruncatedInput);
        }
        m_bitCount += 8;
        return;
    }
    m_bits |= uint64_t(m_in[size_t(m_inPos++)]) << m_bitCount;
    m_bitCount += 8;
}

void Inflater::consume(unsigned n) {
    m_bits >>= n;
    m_bitCount -= int(n);
    // Padding sits above the real bits, so a count below the padding means some of it was used.
    // With 3 real bits and one pad byte the count is 11; taking 4 leaves 7, below 8, and fails.
    if (m_bitCount < m_padBytes * 8) {
        fail(Error::TruncatedInput);
    }
}

uint32_t Inflater::takeBits(unsigned n) {
    while (m_bitCount < int(n)) {
        pullByte();
    }
    const uint32_t value = uint32_t(m_bits & ((uint64_t(1) << n) - 1));
    consume(n);
    return value;
}

uint8_t Inflater::readByte() {
    // Input enters in whole bytes, so the count modulo 8 is the rest of a partly used byte. Whole
    // bytes already loaded are kept and read first.
    consume(unsigned(m_bitCount % 8));
    return uint8_t(takeBits(8));
}

// Looks up with the bits at hand and accepts the entry only if counted bits cover its code length.
// With 3 bits counted and an entry of length 7, the index is not settled yet, so another byte is
// pulled and the lookup repeated.
uint32_t Inflater::decodeSlow(const uint32_t* table, unsigned root) {
    for (;;) {
        const uint32_t e = table[m_bits & ((1u << root) - 1)];
        if (e & Subtable) {
            if (m_bitCount >= int(root)) {
                const unsigned subBits = (e >> 4) & 15;
                const uint32_t s = table[(e >> 16) + ((m_bits >> root) & ((1u << subBits) - 1))];
                const unsigned need = root + (s & 15);
                if (m_bitCount >= int(need)) {
                    // Consumed before the Invalid test, so a code that runs past the end reports
                    // TruncatedInput rather than InvalidData.
                    consume(need);
                    if (s & Invalid) {
                        fail(Error::InvalidData);
                    }
                    return s;
                }
            }
        } else if (m_bitCount >= int(e & 15)) {
            consume(e & 15);
            if (e & Invalid) {
                fail(Error::InvalidData);
            }
            return e;
        }
        pullByte();
    }
}

void Inflater::buildFixedTables() {
    // Consecutive fixed blocks reuse the tables; readDynamicTables overwrites them and clears the
    // flag.
    if (m_fixedLoaded) {
        return;
    }
    uint8_t lens[288];
    std::fill(lens, lens + 144, 8);
    std::fill(lens + 144, lens + 256, 9);
    std::fill(lens + 256, lens + 280, 7);
    std::fill(lens + 280, lens + 288, 8);
    // All 288 symbols take part, though 286 and 287 are invalid, because the code is complete only
    // with them and buildTable would refuse it otherwise. The same holds for distance symbols 30
    // and 31.
    buildTable(m_litlen.get(), LitlenTableSize, LitlenBits, lens, 288, SymbolTemplates.litlen, false);
    std::fill(lens, lens + 32, 5);
    buildTable(m_dist.get(), DistTableSize, DistBits, lens, 32, SymbolTemplates.dist, false);
    m_fixedLoaded = true;
}

void Inflater::readDynamicTables() {
    const unsigned hlit = takeBits(5) + 257;
    const unsigned hdist = takeBits(5) + 1;
    const unsigned hclen = takeBits(4) + 4;
    // The fields can reach 288 and 32; this bound also keeps total within lens.
    if (hlit > 286 || hdist > 30) {
        fail(Error::InvalidData);
    }
    uint8_t codeLengths[19] = {};
    for (unsigned i = 0; i < hclen; ++i) {
        codeLengths[CodeLengthOrder[i]] = uint8_t(takeBits(3));
    }
    uint32_t codeTable[1u << CodeLengthBits];
    if (!buildTable(codeTable, 1 << CodeLengthBits, CodeLengthBits, codeLengths, 19,
                    SymbolTemplates.codeLength, true)) {
        fail(Error::InvalidData);
    }

    // Both alphabets' lengths form one list, so a repeat may run from the literal/length part into
    // the distance part; only the end of the whole list bounds it.
    uint8_t lens[286 + 30];
    const unsigned total = hlit + hdist;
    unsigned i = 0;
    while (i < total) {
        const unsigned symbol = decodeSlow(codeTable, CodeLengthBits) >> 16;
        if (symbol < 16) {
            lens[i++] = uint8_t(symbol);
            continue;
        }
        uint8_t value = 0;
        unsigned repeat;
        if (symbol == 16) {
            if (i == 0) {
                fail(Error::InvalidData);
            }
            value = lens[i - 1];
            repeat = 3 + takeBits(2);
        } else if (symbol == 17) {
            repeat = 3 + takeBits(3);
        } else {
            repeat = 11 + takeBits(7);
        }
        if (i + repeat > total) {
            fail(Error::InvalidData);
        }
        std::fill(lens + i, lens + i + repeat, value);
        i += repeat;
    }
    // Without a code for symbol 256 the block could never end.
    if (lens[256] == 0) {
        fail(Error::InvalidData);
    }
    if (!buildTable(m_litlen.get(), LitlenTableSize, LitlenBits, lens, int(hlit), SymbolTemplates.litlen,
                    false) ||
        !buildTable(m_dist.get(), DistTableSize, DistBits, lens + hlit, int(hdist), SymbolTemplates.dist,
                    false)) {
        fail(Error::InvalidData);
    }
    m_fixedLoaded = false;
}

void Inflater::readBlockHeader() {
    m_final = takeBits(1) != 0;
    switch (takeBits(2)) {
    case 0: {
        // Stored data starts at a byte boundary. Length 5 must come with complement 0xFFFA. Length
        // 0 is valid: copyStored then just moves the state on.
        consume(unsigned(m_bitCount % 8));
        const uint32_t length = takeBits(16);
        const uint32_t complement = takeBits(16);
        if (length != (~complement & 0xFFFF)) {
            fail(Error::InvalidBlock);
        }
        m_storedRemaining = int(length);
        m_state = State::Stored;
        break;
    }
    case 1:
        buildFixedTables();
        m_state = State::Huffman;
        break;
    case 2:
        readDynamicTables();
        m_state = State::Huffman;
        break;
    default:
        fail(Error::InvalidBlock);
    }
}

// Whole bytes in the bit word go first, as they precede those in m_in; the rest is copied straight
// from m_in. The word is zeroed before that, or pullByte would later OR new bytes onto stale ones.
void Inflater::copyStored(int limit) {
    while (m_storedRemaining > 0 && m_outPos < limit) {
        if (m_bitCount >= 8) {
            m_out[size_t(m_outPos++)] = uint8_t(m_bits);
            consume(8);
            --m_storedRemaining;
            continue;
        }
        // Aligned with nothing counted: what is left in the bit word is a copy of input bytes.
        m_bits = 0;
        if (m_inPos >= m_inEnd && !refillInput()) {
            fail(Error::TruncatedInput);
        }
        const int n = std::min({m_storedRemaining, limit - m_outPos, m_inEnd - m_inPos});
        std::memcpy(m_out.get() + m_outPos, m_in.get() + m_inPos, size_t(n));
        m_outPos += n;
        m_inPos += n;
        m_storedRemaining -= n;
    }
    if (m_storedRemaining == 0) {
        m_state = m_final ? State::Done : State::BlockHeader;
    }
}

// Copies bytes in rising order because source and target may overlap: distance 3 after abc turns
// length 7 into abcabca. What exceeds limit stays in m_matchRemaining for decode to resume.
void Inflater::copyMatch(int limit) {
    const int n = std::min(m_matchRemaining, limit - m_outPos);
    uint8_t* out = m_out.get() + m_outPos;
    const uint8_t* src = out - m_matchDistance;
    for (int i = 0; i < n; ++i) {
        out[i] = src[i];
    }
    m_outPos += n;
    m_matchRemaining -= n;
}

void Inflater::huffmanSlow(int limit) {
    const uint32_t e = decodeSlow(m_litlen.get(), LitlenBits);
    if (e & Literal) {
        m_out[size_t(m_outPos++)] = uint8_t(e >> 16);
        return;
    }
    if (e & EndOfBlock) {
        m_state = m_final ? State::Done : State::BlockHeader;
        return;
    }
    const int length = int((e >> 16) + takeBits((e >> 4) & 15));
    const uint32_t d = decodeSlow(m_dist.get(), DistBits);
    const int distance = int((d >> 16) + takeBits((d >> 4) & 15));
    // After a slide m_outPos is at least HistorySize, which is also the largest distance the
    // tables give (24577 + 8191), so this test holds in streaming mode too.
    if (distance > m_outPos) {
        fail(Error::InvalidData);
    }
    m_matchRemaining = length;
    m_matchDistance = distance;
    copyMatch(limit);
}

// Returns false with nothing changed when padding is in use or a buffer is too near its end;
// decode then takes a slow step. limit is tested between steps, so output may pass it by up to 258
// bytes, which read hands out later.
bool Inflater::huffmanFast(int limit) {
    if (m_padBytes != 0) {
        return false;
    }
    const uint8_t* in = m_in.get() + m_inPos;
    const uint8_t* const inEnd = m_in.get() + m_inEnd;
    uint8_t* const outStart = m_out.get();
    uint8_t* out = outStart + m_outPos;
    uint8_t* const outLimit = outStart + limit;
    uint8_t* const outSafe = outStart + (m_outCapacity - FastOutputSlack);
    if (inEnd - in < FastInputBytes || out >= outLimit || out > outSafe) {
        return false;
    }
    const uint32_t* const lit = m_litlen.get();
    const uint32_t* const dist = m_dist.get();
    uint64_t bits = m_bits;
    unsigned count = unsigned(m_bitCount);
    bool blockEnded = false;

    // The word refill loads eight bytes and counts the whole ones that fit; the bits above the
    // count are the stream's next bits, so loading them again later is harmless.
#define TOLVANE_REFILL()                          \
    do {                                          \
        bits |= loadLittle64(in) << count;        \
        in += (63 - count) >> 3;                  \
        count |= 56;                              \
    } while (0)
#define TOLVANE_LOOKUP(table, rootBits, entry)                                         \
    do {                                                                                 \
        entry = table[bits & ((1u << (rootBits)) - 1)];                                  \
        if (entry & Subtable) {                                                          \
            bits >>= (rootBits);                                                         \
            count -= (rootBits);                                                         \
            entry = table[(entry >> 16) + (bits & ((1u << ((entry >> 4) & 15)) - 1))];   \
        }                                                                                \
        bits >>= (entry & 15);                                                           \
        count -= (entry & 15);                                                           \
    } while (0)

    while (inEnd - in >= FastInputBytes && out < outLimit && out <= outSafe) {
        // Leaves at least 56 bits. A match needs at most 15 + 5 + 15 + 13 = 48, so one refill is
        // enough when it comes first.
        TOLVANE_REFILL();
        uint32_t e;
        TOLVANE_LOOKUP(lit, LitlenBits, e);
        if (e & Literal) {
            *out++ = uint8_t(e >> 16);
            TOLVANE_LOOKUP(lit, LitlenBits, e);
            if (e & Literal) {
                *out++ = uint8_t(e >> 16);
                continue;
            }
            // A literal and this code may have used 30 bits, leaving 26, while the rest of a match
            // can take 33.
            TOLVANE_REFILL();
        }
        if (e & (EndOfBlock | Invalid)) {
            if (e & Invalid) {
                fail(Error::InvalidData);
            }
            blockEnded = true;
            break;
        }
        unsigned extra = (e >> 4) & 15;
        const unsigned length = (e >> 16) + unsigned(bits & ((1u << extra) - 1));
        bits >>= extra;
        count -= extra;
        uint32_t d;
        TOLVANE_LOOKUP(dist, DistBits, d);
        if (d & Invalid) {
            fail(Error::InvalidData);
        }
        extra = (d >> 4) & 15;
        const unsigned distance = (d >> 16) + unsigned(bits & ((1u << extra) - 1));
        bits >>= extra;
        count -= extra;
        if (distance > unsigned(out - outStart)) {
            fail(Error::InvalidData);
        }
        const uint8_t* src = out - distance;
        uint8_t* const end = out + length;
        // From 8 back, each load reads only bytes already written. The last store may pass end by
        // up to 7 bytes, within the slack, and out is then set back to end.
        if (distance >= 8) {
            do {
                std::memcpy(out, src, 8);
                out += 8;
                src += 8;
            } while (out < end);
        } else if (distance == 1) {
            std::memset(out, *src, length);
        } else {
            for (unsigned i = 0; i < length; ++i) {
                out[i] = src[i];
            }
        }
        out = end;
    }
#undef TOLVANE_LOOKUP
#undef TOLVANE_REFILL

    m_bits = bits;
    m_bitCount = int(count);
    m_inPos = int(in - m_in.get());
    m_outPos = int(out - outStart);
    if (blockEnded) {
        m_state = m_final ? State::Done : State::BlockHeader;
    }
    return true;
}

void Inflater::produce(int limit) {
    const int start = m_outPos;
    decode(limit);
    m_crc = crc32Update(m_crc, m_out.get() + start, size_t(m_outPos - start));
}

void Inflater::decode(int limit) {
    while (m_outPos < limit) {
        if (m_matchRemaining > 0) {
            copyMatch(limit);
            continue;
        }
        switch (m_state) {
        case State::Done:
            return;
        case State::BlockHeader:
            readBlockHeader();
            break;
        case State::Stored:
            copyStored(limit);
            break;
        case State::Huffman:
            // Topping up early keeps the fast path usable across input blocks. The result is
            // ignored because huffmanSlow uses up the last bytes and reports a shortage itself.
            if (m_inEnd - m_inPos < FastInputBytes && m_padBytes == 0) {
                refillInput();
            }
            if (!huffmanFast(limit)) {
                huffmanSlow(limit);
            }
            break;
        }
    }
}

void Inflater::slideWindow() {
    // Keeps as much history as a match can reach back. The unread bytes, at most the surplus of
    // one fast step, are among those kept.
    const int drop = m_outPos - HistorySize;
    std::memmove(m_out.get(), m_out.get() + drop, size_t(HistorySize));
    m_outPos = HistorySize;
    m_readPos -= drop;
    m_slid += drop;
}

int Inflater::read(uint8_t* dest, int n) {
    if (n <= 0) {
        return 0;
    }
    if (m_outPos - m_readPos < n) {
        // With both positions at 98000 and n = 4096, the end 102096 lies beyond 98304, so both
        // drop to 32768 and the limit becomes 36864. A request too large for the buffer is cut at
        // m_outCapacity and returns fewer bytes.
        if (!m_whole && m_outPos > HistorySize && int64_t(m_readPos) + n > m_outCapacity - FastOutputSlack) {
            slideWindow();
        }
        produce(int(std::min<int64_t>(int64_t(m_readPos) + n, m_outCapacity)));
    }
    const int k = std::min(n, m_outPos - m_readPos);
    std::memcpy(dest, m_out.get() + m_readPos, size_t(k));
    m_readPos += k;
    return k;
}

// Goes on from where output stopped without allowing another byte. Empty stored blocks and Huffman
// blocks with only an end code pass, as they add no output; a pending match, stored bytes or
// another symbol fail.
void Inflater::expectEnd() {
    while (m_state != State::Done) {
        if (m_matchRemaining > 0) {
            fail(Error::InvalidData);
        }
        switch (m_state) {
        case State::BlockHeader:
            readBlockHeader();
            break;
        case State::Stored:
            if (m_storedRemaining > 0) {
                fail(Error::InvalidData);
            }
            m_state = m_final ? State::Done : State::BlockHeader;
            break;
        case State::Huffman:
            if ((decodeSlow(m_litlen.get(), LitlenBits) & EndOfBlock) == 0) {
                fail(Error::InvalidData);
            }
            m_state = m_final ? State::Done : State::BlockHeader;
            break;
        case State::Done:
            break;
        }
    }
}

void Inflater::inflateAll() {
    produce(m_outCapacity);
    // Marks the output as read, so a later read returns 0. Data that ends before the buffer is
    // full is accepted here.
    m_readPos = m_outPos;
    expectEnd();
}
