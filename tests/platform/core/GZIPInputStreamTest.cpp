/*
 * Runs gzip members through GZIPInputStream in its two modes, reading piece by piece and decoding
 * whole through create, and compares bytes or failure text. Sound members come from zlib,
 * libdeflate and DeflateWriter; damaged ones are cut, flipped or assembled bit by bit. The helpers
 * inflateStreaming and inflateWhole return the decoded text and let exceptions pass, and failureOf
 * turns an exception into a string to compare. Two tests take zlib's own inflate as the judge of
 * damaged input.
 */
#include "platform/core/GZIPInputStream.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"
#include "tests/platform/core/DeflateWriter.h"
#include "tests/support/FuzzSeeds.h"

namespace {

// A source that hands out at most one byte per call, the worst a network stream can do.
class TrickleStream final : public InputStream {
public:
    // Keeps a reference to the caller's string, so that string must outlive the stream; a
    // temporary would leave it dangling.
    explicit TrickleStream(const std::string& data) : m_data(data) {}
    int readBytes(uint8_t* buffer, int n) override {
        if (n <= 0 || m_pos >= m_data.size()) {
            return -1;
        }
        buffer[0] = uint8_t(m_data[m_pos++]);
        return 1;
    }
    // The cast keeps a byte of FF as 255; as a signed char it would come out as -1 and look like
    // the end of the data.
    int read() override { return m_pos < m_data.size() ? uint8_t(m_data[m_pos++]) : -1; }

private:
    const std::string& m_data;
    size_t m_pos = 0;
};

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Decodes gz with requests of readSize bytes until -1 comes back. Both sources are built, but the
// stream reads just the one that trickle picks. A failure leaves as an exception, so callers that
// expect one wrap this in failureOf.
std::string inflateStreaming(const std::string& gz, int readSize, bool trickle = false) {
    ByteArrayInputStream array(bytesOf(gz), int(gz.size()));
    TrickleStream slow(gz);
    InputStream* source = trickle ? static_cast<InputStream*>(&slow) : &array;
    GZIPInputStream stream(source, 0);
    std::string out;
    std::vector<uint8_t> buffer(static_cast<size_t>(readSize));
    for (;;) {
        const int n = stream.readBytes(buffer.data(), readSize);
        if (n == -1) {
            break;
        }
        // A successful call delivers at least one byte and at most what was asked for; zero is not
        // a valid answer, since the end is told by -1.
        EXPECT_GE(n, 1);
        EXPECT_LE(n, readSize);
        out.append(reinterpret_cast<const char*>(buffer.data()), size_t(n));
    }
    // The end has to last: after the first -1, both ways of reading must go on giving -1.
    EXPECT_EQ(stream.readBytes(buffer.data(), readSize), -1);
    EXPECT_EQ(stream.read(), -1);
    return out;
}

// Decodes in one go through create, with size as the expected output length. A size above the real
// one is allowed, because the result is cut to outputCount() and not to size.
std::string inflateWhole(const std::string& gz, int size) {
    ByteArrayInputStream source(bytesOf(gz), int(gz.size()));
    std::unique_ptr<GZIPInputStream> holder;
    // Passing the compressed length as well lets create refuse a size that no member this short
    // could expand to.
    GZIPInputStream::create(holder, &source, size, int(gz.size()));
    // The text is copied out here because the window belongs to the stream, which is deleted
    // below.
    std::string out(reinterpret_cast<const char*>(holder->window()), size_t(holder->outputCount()));
    uint8_t byte[4];
    // Bytes decoded by create are reached through window(), not by reading, so a read finds the
    // stream already at its end.
    EXPECT_EQ(holder->readBytes(byte, 4), -1);
    GZIPInputStream::deleteGZIPInputStream(holder);
    EXPECT_FALSE(holder);
    return out;
}

// In both length vectors the index is the symbol and the value its code length in bits, 0 for a
// symbol without a code. The last two parameters are used by the malformed cases, to break the
// code-length code or the sequence of lengths itself.
DeflateWriter::DynamicHeader header(std::vector<int> literals, std::vector<int> distances,
                                   std::vector<int> codeLengths = {},
                                   std::vector<std::pair<int, int>> sequence = {}) {
    DeflateWriter::DynamicHeader h;
    h.literalLengths = std::move(literals);
    h.distanceLengths = std::move(distances);
    h.codeLengthLengths = std::move(codeLengths);
    h.sequence = std::move(sequence);
    return h;
}

// Returns the exception's text, or "no failure" when the action finishes, so one comparison checks
// both that it threw and why. Exceptions of another type are not caught here and fail the test.
std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return toUtf8(e.message());
    }
    return "no failure";
}

// Inputs made by seeded generators, so every run sees the same bytes.
std::string wordsText(size_t size, unsigned seed) {
    static const char* words[] = {"news", "reader", "feed", "the", "of", "article", "server", "tab",
                                  "folder", "refresh", "headline", "<item>", "</item>", "\n", "2010"};
    std::mt19937 random(seed);
    std::string out;
    while (out.size() < size) {
        // The 15 must equal the number of words: a larger value would read past the table, a
        // smaller one would leave words out. Taking the engine's output with % also keeps the text
        // the same across standard libraries, which a std distribution does not promise.
        out += words[random() % 15];
        out += ' ';
    }
    out.resize(size);
    return out;
}

std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) {
        c = char(random());
    }
    return out;
}

std::string longRuns(size_t size) {
    std::string out;
    while (out.size() < size) {
        // Length and letter follow from the size so far, so no seed is needed. The first run is
        // 5000 times 'a'; with "xyz" the size is 5003, so the next is 10003 times 'l', since 5003
        // % 26 is 11. Runs this long far exceed deflate's longest match of 258 and need many
        // overlapping copies in a row.
        out.append(5000 + out.size() % 7000, char('a' + out.size() % 26));
        out += "xyz";
    }
    out.resize(size);
    return out;
}

// The cases fill this by position, as in {6, 15, Z_FIXED}, so the order of the fields matters:
// moving one would silently change what those cases test.
struct ZlibOptions {
    int level = Z_DEFAULT_COMPRESSION;
    int windowBits = 15;
    int strategy = Z_DEFAULT_STRATEGY;
    int flush = Z_NO_FLUSH;  // applied after every `chunk` bytes
    // With 0 the whole input goes in at once and flush has no effect.
    size_t chunk = 0;
    bool headerFields = false;
};

// Compresses data into one gzip member in two stages: the input is fed chunk by chunk with the
// chosen flush, then Z_FINISH writes what is left and the trailer. Empty data skips the first
// stage and still gives a complete member.
std::string zlibGzip(const std::string& data, const ZlibOptions& o) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own;
    // 15 becomes 31.
    EXPECT_EQ(deflateInit2(&z, o.level, Z_DEFLATED, o.windowBits + 16, 8, o.strategy), Z_OK);
    gz_header header{};
    std::string extra = "ab\x03\x00xyz";
    char name[] = "reply.xml";
    char comment[] = "a comment";
    if (o.headerFields) {
        header.extra = reinterpret_cast<Bytef*>(extra.data());
        header.extra_len = unsigned(extra.size());
        header.name = reinterpret_cast<Bytef*>(name);
        header.comment = reinterpret_cast<Bytef*>(comment);
        header.hcrc = 1;
        // zlib keeps the pointer and reads the fields during later deflate calls, so header,
        // extra, name and comment must stay in scope until the stream has ended.
        EXPECT_EQ(deflateSetHeader(&z, &header), Z_OK);
    }
    std::string out;
    std::vector<unsigned char> buffer(65536);
    auto pump = [&](int flush) {
        // A completely filled buffer may mean that more output is pending, so the call is repeated
        // until some room is left over.
        do {
            z.next_out = buffer.data();
            z.avail_out = unsigned(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    size_t pos = 0;
    // Without a chunk size the step is one more than the data, so a single pass takes it all; a
    // step of 0 would never advance pos.
    const size_t chunk = o.chunk ? o.chunk : data.size() + 1;
    while (pos < data.size()) {
        const size_t n = std::min(chunk, data.size() - pos);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + pos));
        z.avail_in = unsigned(n);
        pump(o.chunk ? o.flush : Z_NO_FLUSH);
        pos += n;
    }
    z.next_in = nullptr;
    z.avail_in = 0;
    int rc;
    // Z_OK under Z_FINISH means the output buffer ran out before the end, so the loop goes on with
    // an empty buffer until Z_STREAM_END.
    do {
        z.next_out = buffer.data();
        z.avail_out = unsigned(buffer.size());
        rc = deflate(&z, Z_FINISH);
        out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
    } while (rc == Z_OK);
    EXPECT_EQ(rc, Z_STREAM_END);
    deflateEnd(&z);
    return out;
}

std::string libdeflateGzip(const std::string& data, int level) {
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    std::string out(libdeflate_gzip_compress_bound(c, data.size()), '\0');
    // libdeflate returns 0 when the output does not fit, which would leave the string empty; the
    // check below catches that.
    out.resize(libdeflate_gzip_compress(c, data.data(), data.size(), out.data(), out.size()));
    libdeflate_free_compressor(c);
    EXPECT_FALSE(out.empty());
    return out;
}

// Expects the same bytes from three routes: large reads from an array, reads of 1000 from a source
// that gives one byte at a time, and whole decoding.
void expectDecodesEverywhere(const std::string& gz, const std::string& data, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(inflateStreaming(gz, 8192), data);
    EXPECT_EQ(inflateStreaming(gz, 1000, true), data);
    // Whole decoding is left out for empty data because create refuses a size of 0.
    if (!data.empty()) {
        EXPECT_EQ(inflateWhole(gz, int(data.size())), data);
    }
    testsupport::saveFuzzSeed("gzip", gz);
}

TEST(GZIPInputStreamTest, DecodesZlibMembersOfEveryLevelStrategyWindowAndFlush) {
    const std::string text = wordsText(300000, 1);
    const std::string random = randomBytes(70000, 2);
    const std::string runs = longRuns(200000);
    // Compressible, random and repetitive stretches, 110000 bytes in all. That is more than three
    // times deflate's 32768-byte history, so the decoder has to reuse its window.
    const std::string mixed = wordsText(40000, 3) + randomBytes(20000, 4) + longRuns(40000) + wordsText(10000, 5);
    struct Case {
        const char* name;
        // Points at the strings above without copying them, so they must outlive the list of
        // cases.
        const std::string* data;
        ZlibOptions options;
    };
    std::vector<Case> cases;
    static const char* levelNames[] = {"level 0", "level 1", "level 2", "level 3", "level 4",
                                       "level 5", "level 6", "level 7", "level 8", "level 9"};
    for (int level = 0; level <= 9; ++level) {
        cases.push_back({levelNames[level], &mixed, {level}});
    }
    static const char* windowNames[] = {"window 9", "window 10", "window 11", "window 12",
                                        "window 13", "window 14", "window 15"};
    // Windows of 512 bytes (9 bits) up to 32768 bytes (15 bits), which limit how far back a match
    // may reach.
    for (int bits = 9; bits <= 15; ++bits) {
        cases.push_back({windowNames[bits - 9], &text, {9, bits}});
    }
    cases.push_back({"default", &text, {}});
    cases.push_back({"filtered", &mixed, {6, 15, Z_FILTERED}});
    cases.push_back({"huffman only", &text, {6, 15, Z_HUFFMAN_ONLY}});
    cases.push_back({"rle", &runs, {6, 15, Z_RLE}});
    cases.push_back({"fixed", &mixed, {6, 15, Z_FIXED}});
    // A sync flush after each 3001 bytes ends the current block and adds an empty stored one, so
    // the decoder often meets blocks without data. The full flushes in the next case also drop the
    // history, so no match reaches back across them.
    cases.push_back({"sync flushes", &mixed, {6, 15, Z_DEFAULT_STRATEGY, Z_SYNC_FLUSH, 3001}});
    cases.push_back({"full flushes", &text, {6, 15, Z_DEFAULT_STRATEGY, Z_FULL_FLUSH, 777}});
    cases.push_back({"random data", &random, {}});
    cases.push_back({"long runs", &runs, {9}});
    ZlibOptions withFields;
    withFields.headerFields = true;
    cases.push_back({"FEXTRA FNAME FCOMMENT FHCRC", &mixed, withFields});
    for (const Case& c : cases) {
        expectDecodesEverywhere(zlibGzip(*c.data, c.options), *c.data, c.name);
    }
    const std::string empty;
    expectDecodesEverywhere(zlibGzip(empty, {}), empty, "empty input");
}

TEST(GZIPInputStreamTest, DecodesLibdeflateMembers) {
    const std::string mixed = wordsText(50000, 6) + randomBytes(30000, 7) + longRuns(60000);
    for (int level : {0, 1, 6, 9, 12}) {
        SCOPED_TRACE(level);
        expectDecodesEverywhere(libdeflateGzip(mixed, level), mixed, "libdeflate");
        // The level doubles as the seed. A text of 100 bytes gives a member far shorter than the
        // read sizes used on it.
        const std::string small = wordsText(100, unsigned(level));
        expectDecodesEverywhere(libdeflateGzip(small, level), small, "libdeflate small");
    }
}

TEST(GZIPInputStreamTest, EveryReadSizeGivesTheSameBytes) {
    // Stored, fixed and dynamic blocks, with block ends falling at many request boundaries.
    const std::string data = wordsText(9000, 8) + randomBytes(3000, 9) + longRuns(6000) + wordsText(5000, 10);
    const std::string gz = zlibGzip(data, {6, 15, Z_DEFAULT_STRATEGY, Z_SYNC_FLUSH, 2500});
    // At size 1 the decoder has to stop and resume after each of the 23000 bytes, in the middle of
    // matches and stored runs too. ASSERT ends the test at the first size that differs, so a fault
    // does not print thousands of failures.
    for (int readSize = 1; readSize <= 8192; ++readSize) {
        ASSERT_EQ(inflateStreaming(gz, readSize), data) << "read size " << readSize;
    }
}

TEST(GZIPInputStreamTest, MatchExactly32768BackAndCopiesSplitAcrossReads) {
    // Random bytes make a copy from the wrong place show: a distance off by one would give other
    // bytes, where repetitive text could hide it.
    const std::string block = randomBytes(32768, 11);
    DeflateWriter w;
    w.storedBlock(block, false);
    w.fixedHeader(true);
    for (int i = 0; i < 40; ++i) {
        w.fixedMatch(258, 32768);  // each copy reaches back exactly the whole history
    }
    // Symbol 256 ends the block.
    w.fixedSymbol(256);
    std::string expected = block;
    while (expected.size() < 32768 + 40 * 258) {
        // Repeats the copy byte by byte. The matches add 40 * 258 = 10320 bytes, so the first one
        // added is expected[0] and the last expected[10319], which gives 43088 in all.
        expected += expected[expected.size() - 32768];
    }
    expectDecodesEverywhere(w.gzip(expected), expected, "distance 32768");
    // Sizes just beside the match length of 258 and the window of 32768, where a copy is split or
    // the window wraps, and 70000, which is more than the whole output.
    for (int readSize : {1, 7, 100, 257, 259, 4096, 32767, 32768, 32769, 70000}) {
        EXPECT_EQ(inflateStreaming(w.gzip(expected), readSize), expected) << readSize;
    }
}

TEST(GZIPInputStreamTest, AcceptsTheIncompleteCodesEncodersWrite) {
    // A literal-only dynamic block with an empty distance code.
    std::vector<int> lit(257, 0);
    for (int c = 'a'; c <= 'f'; ++c) {
        lit[size_t(c)] = 3;
    }
    // The literal code is complete: seven codes of 3 bits and two of 4 bits fill 7/8 + 2/16 = 1.
    // The one part of the header that is incomplete is therefore the distance code, a single entry
    // of length 0 that says no distances are used.
    lit[256] = 3;
    lit['g'] = 4;
    lit['h'] = 4;
    DeflateWriter w;
    w.dynamicHeader(true, header(lit, {0}));
    for (char c : std::string("abcdefghhgfedcba")) {
        w.literal(c);
    }
    w.literal(256);
    expectDecodesEverywhere(w.gzip("abcdefghhgfedcba"), "abcdefghhgfedcba", "empty distance code");

    // A distance code with one code of length 1.
    std::vector<int> lit2(258, 0);
    lit2['x'] = 1;
    lit2[256] = 2;
    lit2[257] = 2;
    // One code of one bit fills half of the code space. Deflate allows this for distances when
    // there is just one code, so it must not be rejected as incomplete.
    std::vector<int> dist(1, 1);
    DeflateWriter w2;
    w2.dynamicHeader(true, header(lit2, dist));
    w2.literal('x');
    // The match has length 3 and distance 1, so it reads bytes it has just written: one 'x'
    // becomes "xxxx".
    w2.literal(257);  // length 3
    w2.distance(0);   // distance 1
    w2.literal(256);
    expectDecodesEverywhere(w2.gzip("xxxx"), "xxxx", "single distance code");
}

TEST(GZIPInputStreamTest, ADamagedOrMissingTrailerFailsAsInvalidData) {
    // A missing or short trailer gives this text and not "Unable to read data", which is kept for
    // a source that ends before the deflate data does.
    const std::string invalid = "GZIPInputStream: Invalid GZIP data";
    const std::string data = wordsText(20000, 12);
    const std::string gz = zlibGzip(data, {});
    // A gzip trailer is eight bytes, the CRC-32 of the output and then its length, both
    // little-endian.
    const std::string body = gz.substr(0, gz.size() - 8);
    const std::string trailer = gz.substr(gz.size() - 8);
    auto flipped = [&](size_t at) {
        std::string t = trailer;
        // Index 0 falls in the CRC and index 5 in the second byte of the length: 20000 is 4E20,
        // and changing 4E to 5E makes it 24096.
        t[at] = char(t[at] ^ 0x10);
        return body + t;
    };
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"zero trailer", body + std::string(8, '\0')},
        {"no trailer", body},
        {"trailer cut after the CRC", body + trailer.substr(0, 4)},
        {"trailer cut one byte short", body + trailer.substr(0, 7)},
        {"CRC changed", flipped(0)},
        {"length changed", flipped(5)},
        {"length of another size", body + trailer.substr(0, 4) + "\x01\x00\x00\x00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::saveFuzzSeed("gzip", c.input);
        EXPECT_EQ(failureOf([&] { inflateStreaming(c.input, 4096); }), invalid);
        EXPECT_EQ(failureOf([&] { inflateStreaming(c.input, 1, true); }), invalid);
        EXPECT_EQ(failureOf([&] { inflateWhole(c.input, int(data.size())); }), invalid);
    }
    // The sound member ends with -1 again and again; bytes after its trailer are not read.
    EXPECT_EQ(inflateStreaming(gz + "trailing bytes", 4096), data);
    ByteArrayInputStream source(bytesOf(gz), int(gz.size()));
    GZIPInputStream stream(&source, 0);
    uint8_t byte = 0;
    // A request for no bytes gives -1 even on a fresh stream, so here -1 does not show that the
    // data has ended.
    EXPECT_EQ(stream.readBytes(&byte, 0), -1);
}

// The stream the issue reported: "x" in one fixed block, bit 0 of byte 11 flipped, read as "|".
TEST(GZIPInputStreamTest, AFlippedBitThatStillDecodesFailsTheCrc) {
    const std::string gz = zlibGzip("x", {6, 15, Z_FIXED});
    std::string damaged = gz;
    damaged[11] = char(damaged[11] ^ 1);
    // In the fixed code 'x' is 10101000. Three header bits and the first five code bits fill byte
    // 10, so bit 0 of byte 11 is the sixth code bit, and flipping it gives 10101100, the code of
    // '|'. The output is still one byte long, so the length in the trailer agrees and the CRC
    // alone shows the damage.
    EXPECT_EQ(failureOf([&] { inflateStreaming(damaged, 4096); }), "GZIPInputStream: Invalid GZIP data");
    EXPECT_EQ(failureOf([&] { inflateWhole(damaged, 1); }), "GZIPInputStream: Invalid GZIP data");
    EXPECT_EQ(inflateStreaming(gz, 4096), "x");
}

// zlib's gzip reader, which checks the trailer, as the oracle over every single-bit flip and
// every cut of the deflate data and trailer of a few members: where zlib reports an error we
// fail, and where it accepts the member (a flipped padding bit) we give the same bytes.
TEST(GZIPInputStreamTest, EveryFlippedBitAndEveryCutOfAMemberFailsAsZlibsDoes) {
    auto zlibAccepts = [](const std::string& gz, std::string& out) {
        out.assign(1 << 16, '\0');
        z_stream z{};
        // 31 is the largest window, 15, plus 16 for a gzip wrapper.
        inflateInit2(&z, 31);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gz.data()));
        z.avail_in = unsigned(gz.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = unsigned(out.size());
        const int rc = inflate(&z, Z_FINISH);
        out.resize(out.size() - z.avail_out);
        inflateEnd(&z);
        // zlib gives Z_STREAM_END after it has checked the trailer, so a wrong CRC or length, or a
        // cut, counts as rejected.
        return rc == Z_STREAM_END;
    };
    const std::string inputs[] = {"x", wordsText(300, 20), wordsText(700, 21) + randomBytes(60, 22)};
    int failed = 0;
    for (const std::string& data : inputs) {
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED}) {
            const std::string gz = zlibGzip(data, {6, 15, strategy});
            std::vector<std::string> damaged;
            // The plain gzip header takes ten bytes, so damage starts with the deflate data. Each
            // byte from there on gives eight flipped copies and one cut: a member of 110 bytes
            // gives 100 * 9 = 900 inputs.
            for (size_t at = 10; at < gz.size(); ++at) {
                for (int bit = 0; bit < 8; ++bit) {
                    damaged.push_back(gz);
                    damaged.back()[at] = char(gz[at] ^ (1 << bit));
                }
            }
            for (size_t length = 10; length < gz.size(); ++length) {
                damaged.push_back(gz.substr(0, length));
            }
            for (const std::string& input : damaged) {
                std::string expected;
                const bool accepted = zlibAccepts(input, expected);
                std::string streamed;
                // When decoding throws, streamed stays empty, because the assignment is never
                // reached.
                const std::string streamFailure = failureOf([&] { streamed = inflateStreaming(input, 4096); });
                const std::string wholeFailure = failureOf([&] { inflateWhole(input, int(data.size())); });
                if (accepted) {
                    ASSERT_EQ(streamFailure, "no failure");
                    ASSERT_EQ(streamed, expected);
                } else {
                    ASSERT_NE(streamFailure, "no failure") << testing::PrintToString(input);
                    ASSERT_NE(wholeFailure, "no failure") << testing::PrintToString(input);
                    ++failed;
                }
            }
        }
    }
    // Guards against a run that proves little: the loops must have met more than a thousand inputs
    // that zlib rejects.
    EXPECT_GT(failed, 1000);
}

TEST(GZIPInputStreamTest, StreamingIgnoresAnUnderstatedUncompressedLength) {
    const std::string data = wordsText(100000, 13);
    const std::string gz = zlibGzip(data, {});
    ByteArrayInputStream source(bytesOf(gz), int(gz.size()));
    // The stream is told to expect 10 bytes while the member holds 100000, and all of them must
    // still come out.
    GZIPInputStream stream(&source, 10);
    std::string out;
    uint8_t buffer[3000];
    for (int n; (n = stream.readBytes(buffer, 3000)) > 0;) {
        out.append(reinterpret_cast<char*>(buffer), size_t(n));
    }
    EXPECT_EQ(out, data);
}

TEST(GZIPInputStreamTest, CreateBoundsTheTrailerSize) {
    const std::string data = wordsText(50000, 14);
    const std::string gz = zlibGzip(data, {});
    const std::string invalidSize = "GZIPInputStream: Invalid uncompressed size";
    ByteArrayInputStream source(bytesOf(gz), int(gz.size()));
    std::unique_ptr<GZIPInputStream> holder;
    // The smallest int is written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    // MaxWholeSize + 1 is the first size above the upper limit.
    for (int size : {0, -1, -2147483647 - 1, GZIPInputStream::MaxWholeSize + 1}) {
        EXPECT_EQ(failureOf([&] { GZIPInputStream::create(holder, &source, size); }), invalidSize) << size;
    }
    // One more than the compressed length times MaxExpansion, the first size beyond what create
    // accepts for a member this long.
    const int beyondExpansion = int(gz.size()) * GZIPInputStream::MaxExpansion + 1;
    EXPECT_EQ(failureOf([&] { GZIPInputStream::create(holder, &source, beyondExpansion, int(gz.size())); }),
              invalidSize);
    // A refused create leaves the holder empty, so callers are not handed a half-built stream.
    EXPECT_FALSE(holder);
    // A size below what the member holds fails, since the data goes on past it; one above keeps
    // what the data holds.
    EXPECT_EQ(failureOf([&] { inflateWhole(gz, 1234); }), "GZIPInputStream: Invalid GZIP data");
    EXPECT_EQ(inflateWhole(gz, int(data.size()) + 5000), data);
}

// Groups failures by four texts: format for a wrong header, block for a bad block type or stored
// length, data for bad codes, symbols or distances, and truncated for a source that ends too soon.
// Each input must give its text from both streaming sources and from create.
TEST(GZIPInputStreamTest, EveryMalformedInputThrowsItsText) {
    const std::string format = "GZIPInputStream: Invalid GZIP format";
    const std::string block = "GZIPInputStream: Invalid GZIP block";
    const std::string data = "GZIPInputStream: Invalid GZIP data";
    const std::string truncated = "GZIPInputStream: Unable to read data";
    const std::string good = zlibGzip(wordsText(30000, 15), {});

    std::vector<int> lit(257, 0);
    // Two codes of one bit make a complete code, 1/2 + 1/2. The cases below start from this sound
    // table and spoil one thing at a time, so the expected failure has a single cause.
    lit['a'] = 1;
    lit[256] = 1;
    auto dynamic = [](const DeflateWriter::DynamicHeader& h, const std::function<void(DeflateWriter&)>& body) {
        DeflateWriter w;
        w.dynamicHeader(true, h);
        body(w);
        return w.gzip();
    };
    // For headers that are wrong in themselves: decoding has to fail before it reaches a symbol,
    // so no body is written.
    auto nothing = [](DeflateWriter&) {};
    // Sixteen codes of 4 bits fill the code-length code exactly. withRepeat below trades lengths
    // 14 and 15, which these tables do not use, for the repeat symbols 16 and 18, so it stays
    // complete with 16 codes.
    std::vector<int> fourBitCode(19, 0);
    for (int s = 0; s < 16; ++s) {
        fourBitCode[size_t(s)] = 4;
    }
    std::vector<int> withRepeat = fourBitCode;
    withRepeat[14] = 0;
    withRepeat[15] = 0;
    withRepeat[16] = 4;
    withRepeat[18] = 4;

    struct Case {
        const char* name;
        std::string input;
        std::string text;
    };
    // The input whose name never ends is built with an explicit length of 14, ten header bytes and
    // "name", because a plain literal would stop at its first zero byte. Its flag byte 08
    // announces a name, which has to end with a zero that never comes.
    std::vector<Case> cases = {
        {"empty source", "", truncated},
        {"first byte not 1F", "\x1e" + good.substr(1), format},
        {"second magic byte", good.substr(0, 1) + "\x8c" + good.substr(2), format},
        {"method other than deflate", good.substr(0, 2) + "\x07" + good.substr(3), format},
        {"header cut short", good.substr(0, 6), truncated},
        {"name never ends", std::string("\x1f\x8b\x08\x08\0\0\0\0\0\x03name", 14), truncated},
        {"data cut off inside a block", good.substr(0, good.size() / 2), truncated},
        {"data cut off after the header", good.substr(0, 10), truncated},
    };
    {
        DeflateWriter w;
        w.bits(1, 1);
        // After the final-block bit come two bits of block type; 3 is the value deflate reserves.
        w.bits(3, 2);
        w.bits(0, 16);
        cases.push_back({"reserved block type", w.gzip(), block});
    }
    {
        DeflateWriter w;
        w.bits(1, 1);
        w.bits(0, 2);
        w.alignToByte();
        w.bits(5, 16);
        // The second field must hold the length with all its bits inverted, FFFA for 5; repeating
        // the 5 breaks that.
        w.bits(5, 16);
        cases.push_back({"stored length without its complement", w.gzip(), block});
    }
    {
        DeflateWriter w;
        w.storedBlock("hello world", true);
        std::string gz = w.gzip();
        // Twelve bytes are more than the eight of a trailer, so the cut reaches into the stored
        // block itself. Losing just the trailer would fail with the other text, invalid data.
        cases.push_back({"stored block cut short", gz.substr(0, gz.size() - 12), truncated});
    }
    {
        DeflateWriter w;
        w.fixedHeader(true);
        // The fixed code has bit patterns for 286 and 287, but deflate gives them no meaning, so
        // the decoder must refuse them after a successful lookup.
        w.fixedSymbol(286);
        w.fixedSymbol(256);
        cases.push_back({"fixed literal/length symbol 286", w.gzip(), data});
    }
    {
        DeflateWriter w;
        w.fixedHeader(true);
        w.fixedSymbol('a');
        w.fixedSymbol(257);
        // Fixed distances are plain 5-bit codes, so 30 and 31 can be written although just 0 to 29
        // stand for a distance.
        w.code(30, 5);
        w.fixedSymbol(256);
        cases.push_back({"fixed distance symbol 30", w.gzip(), data});
    }
    {
        DeflateWriter w;
        w.fixedHeader(true);
        w.fixedLiterals("abc");
        // Three bytes have been output, so 3 is the farthest valid distance; 4 points before the
        // start of the data.
        w.fixedMatch(3, 4);
        w.fixedSymbol(256);
        cases.push_back({"distance before the first byte", w.gzip(), data});
    }
    {
        std::vector<int> l = lit;
        DeflateWriter::DynamicHeader h = header(l, {1});
        // The field stores the number of codes less 257, so 30 asks for 287 codes where 286 are
        // allowed. HDIST stores the number less 1, so its 30 asks for 31 where 30 are allowed.
        h.hlitField = 30;
        cases.push_back({"HLIT above 286", dynamic(h, nothing), data});
        h.hlitField = -1;
        h.hdistField = 30;
        cases.push_back({"HDIST above 30", dynamic(h, nothing), data});
    }
    {
        // Nineteen codes of one bit, where two are all that fit.
        std::vector<int> cl(19, 1);
        cases.push_back({"over-subscribed code-length code", dynamic(header(lit, {1}, cl), nothing), data});
        std::vector<int> single(19, 0);
        // One code of one bit leaves half of the code space unused. What is allowed for a distance
        // code is an error in the code-length code.
        single[1] = 1;
        cases.push_back({"incomplete code-length code", dynamic(header(lit, {1}, single), nothing), data});
    }
    {
        // Symbol 16 repeats the previous length, and at the start there is none.
        DeflateWriter::DynamicHeader h = header(lit, {1}, withRepeat, {{16, 0}});
        cases.push_back({"repeat code 16 first", dynamic(h, nothing), data});
        // Symbol 18 with 127 in its extra bits stands for 11 + 127 = 138 zeros. Two of them give
        // 276, already past the 257 + 1 = 258 lengths the header announces.
        DeflateWriter::DynamicHeader past = header(lit, {1}, withRepeat, {{18, 127}, {18, 127}, {18, 127}});
        cases.push_back({"repeats past HLIT + HDIST", dynamic(past, nothing), data});
    }
    {
        // 'a' and 'b' form a complete code, but symbol 256 has no length, so a block with this
        // table could never end.
        std::vector<int> noEnd(257, 0);
        noEnd['a'] = 1;
        noEnd['b'] = 1;
        cases.push_back({"no end-of-block code", dynamic(header(noEnd, {1}), nothing), data});
        // Three codes of one bit claim 3/2 of the code space. The incomplete table after it fills
        // 1/4 + 1/2 = 3/4.
        std::vector<int> over = lit;
        over['b'] = 1;
        cases.push_back({"over-subscribed literal code", dynamic(header(over, {1}), nothing), data});
        std::vector<int> incomplete = lit;
        incomplete['a'] = 2;
        cases.push_back({"incomplete literal code", dynamic(header(incomplete, {1}), nothing), data});
        // Three codes of 2 bits fill 3/4. The exception for an incomplete distance code covers a
        // single code, so this one is an error.
        std::vector<int> twoDist = {2, 2, 2, 0};
        cases.push_back({"incomplete distance code", dynamic(header(lit, twoDist), nothing), data});
    }
    {
        // The same complete literal code as in the test of accepted headers: there the match uses
        // a valid distance, while here the header stands and the distance bit after it is what
        // fails.
        std::vector<int> l(258, 0);
        l['x'] = 1;
        l[256] = 2;
        l[257] = 2;
        cases.push_back({"unused code of a one-code distance alphabet", dynamic(header(l, {1}), [](DeflateWriter& w) {
                             w.literal('x');
                             w.literal(257);
                             w.bits(1, 1);  // the code that was never given out
                             w.literal(256);
                         }),
                         data});
        cases.push_back({"distance in a block without distance codes", dynamic(header(l, {0}), [](DeflateWriter& w) {
                             w.literal('x');
                             w.literal(257);
                             // The block declares no distance codes, so whatever bit follows the
                             // length symbol cannot be a distance.
                             w.bits(0, 1);
                             w.literal(256);
                         }),
                         data});
        // The end-of-block symbol is the sole literal code and takes the bit 0, so a bit of 1
        // matches nothing.
        std::vector<int> one(257, 0);
        one[256] = 1;
        cases.push_back({"unused code of a one-code literal alphabet", dynamic(header(one, {0}), [](DeflateWriter& w) {
                             w.bits(1, 1);
                         }),
                         data});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::saveFuzzSeed("gzip", c.input);
        EXPECT_EQ(failureOf([&] { inflateStreaming(c.input, 8192); }), c.text);
        EXPECT_EQ(failureOf([&] { inflateStreaming(c.input, 1, true); }), c.text);
        EXPECT_EQ(failureOf([&] {
                      ByteArrayInputStream source(bytesOf(c.input), int(c.input.size()));
                      std::unique_ptr<GZIPInputStream> holder;
                      // 100000 leaves ample room for the 30000 bytes of the good text, so a
                      // failure here comes from the input and not from a size chosen too small.
                      GZIPInputStream::create(holder, &source, 100000);
                  }),
                  c.text);
    }
}

TEST(GZIPInputStreamTest, AFailedStreamKeepsFailing) {
    const std::string gz = zlibGzip(wordsText(30000, 16), {});
    const std::string cut = gz.substr(0, gz.size() / 3);
    ByteArrayInputStream source(bytesOf(cut), int(cut.size()));
    GZIPInputStream stream(&source, 0);
    // Larger than the 30000 bytes of the full text, so the first call cannot stop at a full buffer
    // and has to run into the cut.
    std::vector<uint8_t> buffer(100000);
    EXPECT_THROW(stream.readBytes(buffer.data(), int(buffer.size())), Exception);
    // The failure is remembered: a later, smaller request gets the same text instead of more bytes
    // or -1, which would pass for a normal end.
    EXPECT_EQ(failureOf([&] { stream.readBytes(buffer.data(), 10); }), "GZIPInputStream: Unable to read data");
}

// zlib's raw inflate as the oracle: where it decodes a mutated stream our bytes are the same,
// where it reports bad or cut-off data we throw.
TEST(GZIPInputStreamTest, AgreesWithZlibOnMutatedStreams) {
    std::mt19937 random(17);
    std::vector<std::string> raws;
    for (int strategy : {Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY, Z_RLE}) {
        const std::string data = wordsText(3000, unsigned(strategy)) + longRuns(500);
        z_stream z{};
        // Negative window bits make zlib write bare deflate data. The gzip header and trailer are
        // added after the edits, so the mutations hit nothing but the deflate part.
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, strategy);
        // deflateBound covers the worst case, so the single Z_FINISH call below has room to
        // complete.
        std::string out(deflateBound(&z, uLong(data.size())), '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        z.avail_in = unsigned(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = unsigned(out.size());
        deflate(&z, Z_FINISH);
        out.resize(out.size() - z.avail_out);
        deflateEnd(&z);
        raws.push_back(out);
    }
    int agreedGood = 0;
    int agreedBad = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string raw = raws[size_t(round) % raws.size()];
        // One to four edits, each of which flips a bit, overwrites a byte or cuts the data.
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % raw.size();
            switch (random() % 3) {
            case 0:
                raw[at] = char(raw[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                raw[at] = char(random());
                break;
            default:
                // Keeps at least one byte, so a later edit in the same round never takes the
                // remainder by a size of 0.
                raw.resize(at + 1);
                break;
            }
        }
        std::string expected(1 << 20, '\0');
        z_stream z{};
        inflateInit2(&z, -15);
        z.next_in = reinterpret_cast<Bytef*>(raw.data());
        z.avail_in = unsigned(raw.size());
        z.next_out = reinterpret_cast<Bytef*>(expected.data());
        z.avail_out = unsigned(expected.size());
        const int rc = inflate(&z, Z_FINISH);
        expected.resize(expected.size() - z.avail_out);
        // An edit can make the stream end early. If zlib leaves 200 of 900 bytes unread, used is
        // 700, and the rest is dropped so that the trailer follows the last byte that counts.
        const size_t used = raw.size() - z.avail_in;
        inflateEnd(&z);
        // Z_BUF_ERROR with output room left means the input ran out; that is cut-off data, and the
        // round goes on to expect a failure.
        if (rc == Z_BUF_ERROR && z.avail_out == 0) {
            continue;  // expands beyond the oracle's buffer
        }
        // A sound stream gets the trailer of what it decodes to, right after its last byte.
        const std::string gz = rc == Z_STREAM_END
                                   ? DeflateWriter::gzipHeader() + raw.substr(0, used) + DeflateWriter::gzipTrailer(expected)
                                   : DeflateWriter::gzipHeader() + raw;
        if (round % 50 == 0) {
            testsupport::saveFuzzSeed("gzip", gz);
        }
        std::string ours;
        bool failed = false;
        try {
            // Only Exception is caught below, so an error of another type would end the test
            // instead of counting as a rejected stream.
            ours = inflateStreaming(gz, 4096);
        } catch (const Exception&) {
            failed = true;
        }
        if (rc == Z_STREAM_END) {
            ASSERT_FALSE(failed) << "round " << round;
            ASSERT_EQ(ours, expected) << "round " << round;
            ++agreedGood;
        } else {
            ASSERT_TRUE(failed) << "round " << round << " zlib " << rc << " " << (z.msg ? z.msg : "");
            ++agreedBad;
        }
    }
    // Both outcomes must have occurred, or the comparison would have tested just one side of the
    // agreement.
    EXPECT_GT(agreedGood, 0);
    EXPECT_GT(agreedBad, 0);
}

}  // namespace
