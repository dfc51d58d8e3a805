/*
 * Builds benchmark inputs in memory and measures the heap a piece of code takes. The builders that
 * use random values seed a local std::mt19937 from a parameter, so the same arguments give the
 * same bytes on each call. refreshReply joins the helpers: words makes the text, gzipOf packs it
 * and base64Of turns it into characters XML can carry. The replaced operators new and delete send
 * allocations through HeapCounter, which puts a small header before each block and counts while
 * measure has it switched on. The counters are shared by the whole process, so two measurements
 * must not overlap.
 */
#pragma once
// Seeded inputs shared by the inflate and XML benchmarks, so every run measures the same bytes:
// a synthetic refresh reply (channels of items whose descriptions are base64 of gzip), plain XML
// text, random data and long runs, and a heap counter for peak-memory figures.
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>

namespace formatinputs {

// Compresses in one deflate call: the output is sized from deflateBound after deflateInit2, so the
// bound already reflects the chosen settings. Window bits of 31 are zlib's 15 for the largest
// window plus 16 for a gzip wrapper.
inline std::string gzipOf(const std::string& data, int level = Z_DEFAULT_COMPRESSION) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, uLong(data.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = unsigned(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = unsigned(out.size());
    deflate(&z, Z_FINISH);
    // avail_out now holds the unused room, so subtracting it cuts the string to the bytes deflate
    // wrote.
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// Turns three bytes into four characters at a time and pads a last group of one or two bytes with
// '='. The single byte "M" (0x4D) becomes "TQ==", "Ma" becomes "TWE=", and empty input gives an
// empty string.
inline std::string base64Of(const std::string& data) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    int line = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const uint32_t v = uint32_t(uint8_t(data[i])) << 16 | uint32_t(uint8_t(data[i + 1])) << 8 | uint8_t(data[i + 2]);
        for (int s = 18; s >= 0; s -= 6) {
            out += alphabet[(v >> s) & 63];
        }
        // A line is full after 19 groups, that is 57 input bytes as 76 characters. Input of
        // exactly 57 bytes therefore ends in a newline.
        if ((line += 4) == 76) {
            out += '\n';
            line = 0;
        }
    }
    // i stopped at the first byte outside a full group. The top six bits need no mask below,
    // because v has 24 bits and v >> 18 is at most 63.
    if (i + 1 == data.size()) {
        const uint32_t v = uint32_t(uint8_t(data[i])) << 16;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        const uint32_t v = uint32_t(uint8_t(data[i])) << 16 | uint32_t(uint8_t(data[i + 1])) << 8;
        out += alphabet[v >> 18];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

inline std::string words(std::mt19937& random, int count) {
    static const char* vocabulary[] = {"council", "harbour", "bridge", "plan",    "storm",    "warning", "coast",
                                       "tonight", "team",    "wins",   "cup",     "markets",  "rise",    "rates",
                                       "caf\xc3\xa9", "owners", "fear", "parking", "rules", "rail", "strike",
                                       "ends",    "talks",   "the",    "of",      "and",      "a",       "in"};
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) {
            out += ' ';
        }
        // 28 is the number of entries in vocabulary and must change with it. The plain remainder,
        // unlike a standard distribution, picks the same words with any standard library.
        out += vocabulary[random() % 28];
    }
    return out;
}

// A refresh reply of about `size` bytes.
inline std::string refreshReply(size_t size, unsigned seed = 1) {
    // The size is checked before each channel and item, so the reply runs past it by the last item
    // and the closing tags. A size below the header's length gives a reply without channels.
    std::mt19937 random(seed);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss token=\"a81f9c2e\" tz=\"-300\" version=\"2.1\">\n";
    int id = 1000;
    while (out.size() < size) {
        out += " <channel id=\"" + std::to_string(id++) + "\" title=\"" + words(random, 3) +
               "\" updated=\"2010-01-22T10:00:00Z\" remain=\"0\">\n";
        for (int item = 0; item < 20 && out.size() < size; ++item) {
            const std::string html = "<p>" + words(random, 40 + int(random() % 200)) + "</p>";
            ++id;
            // item % 10 keeps the hour to one digit after the "0", so items 0 to 19 run through 00
            // to 09 twice.
            out += "  <item id=\"" + std::to_string(id) + "\" date=\"2010-01-22T0" + std::to_string(item % 10) +
                   ":15:00Z\" read=\"0\" saved=\"0\">\n   <title>" + words(random, 6 + int(random() % 6)) +
                   "</title>\n   <link>http://news.example.org/story/" + std::to_string(id) +
                   "</link>\n   <description>" + base64Of(gzipOf(html)) + "</description>\n  </item>\n";
        }
        out += " </channel>\n";
    }
    return out + "</rss>";
}

// Article-like XML: long paragraphs of text, few tags and attributes.
inline std::string plainXml(size_t size, unsigned seed = 2) {
    std::mt19937 random(seed);
    std::string out = "<?xml version=\"1.0\"?><articles>\n";
    while (out.size() < size) {
        out += "<article lang=\"en\"><headline>" + words(random, 8) + "</headline><body>";
        for (int p = 0; p < 4; ++p) {
            out += words(random, 100 + int(random() % 100)) + ".\n";
        }
        out += "</body></article>\n";
    }
    return out + "</articles>";
}

inline std::string randomData(size_t size, unsigned seed = 3) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) {
        c = char(random());
    }
    return out;
}

inline std::string longRuns(size_t size, unsigned seed = 4) {
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size) {
        // Each run is 100 to 20099 copies of one letter; the last one is cut by the resize below
        // to give the exact size.
        out.append(100 + random() % 20000, char('a' + random() % 26));
    }
    out.resize(size);
    return out;
}

// Bytes allocated through the counted functions: current and the peak since the last reset.
struct HeapCounter {
    static inline std::atomic<int64_t> current{0};
    static inline std::atomic<int64_t> peak{0};
    static inline std::atomic<bool> enabled{false};

    // Asks for 16 bytes more than n, keeps n at the front and returns the address after them. For
    // n = 100 it takes 116 bytes but counts 100. Sixteen rather than sizeof(size_t) keeps the
    // alignment of a 16-byte aligned malloc.
    [[gnu::noinline]] static void* allocate(size_t n) {
        auto* p = static_cast<size_t*>(std::malloc(n + 16));
        if (p == nullptr) {
            return nullptr;
        }
        *p = n;
        if (enabled.load(std::memory_order_relaxed)) {
            const int64_t now = current.fetch_add(int64_t(n)) + int64_t(n);
            int64_t seen = peak.load();
            // A failed exchange reloads seen, so the loop ends once this thread has stored its
            // total or another has stored one at least as high.
            while (now > seen && !peak.compare_exchange_weak(seen, now)) {
            }
        }
        return reinterpret_cast<char*>(p) + 16;
    }
    [[gnu::noinline]] static void release(void* q) {
        if (q == nullptr) {
            return;
        }
        // Steps back to the header, so q must come from allocate; the size stored there tells how
        // much to subtract.
        auto* p = reinterpret_cast<size_t*>(static_cast<char*>(q) - 16);
        if (enabled.load(std::memory_order_relaxed)) {
            current.fetch_sub(int64_t(*p));
        }
        std::free(p);
    }
    // Peak bytes held while fn runs, above what was held before.
    template <typename F>
    static int64_t measure(F fn) {
        // The totals are zeroed before counting is switched on, which makes the result relative to
        // the start of fn.
        current = 0;
        peak = 0;
        enabled = true;
        fn();
        enabled = false;
        return peak.load();
    }
};

}  // namespace formatinputs

// Counts what our code allocates with new; the yardsticks get the same counter through their own
// allocator hooks. Only one source file of each benchmark program includes this header.
void* operator new(size_t n) {
    // A request for zero bytes still gets a real block, because the header is always added, so
    // null here means failure and nothing else.
    void* p = formatinputs::HeapCounter::allocate(n);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { formatinputs::HeapCounter::release(p); }
void operator delete[](void* p) noexcept { formatinputs::HeapCounter::release(p); }
// The size argument is ignored, as the header already holds it. Each form of delete must go
// through release: the caller's pointer is 16 bytes past the one malloc returned.
void operator delete(void* p, size_t) noexcept { formatinputs::HeapCounter::release(p); }
void operator delete[](void* p, size_t) noexcept { formatinputs::HeapCounter::release(p); }
