// Peak memory of the replies that once took the reader's memory (each in a process of its own,
// beside the same process reading an empty reply as the yardstick): a story announcing 2 GB, a
// gzip story of 1 GiB, a plain story of 100 MB, a 200 MB description split into small texts, a
// compressed description of 250 MB followed by a captioned enclosure, and an order list of three
// million ids. The bodies are made while they are read, so the input itself costs nothing.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/protocol/ContentRequest.h"
#include "platform/core/Base64.h"
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/Exception.h"
#include "tests/fuzz/FuzzProtocolEngine.h"

using fuzzsupport::FuzzEngine;
using fuzzsupport::FuzzRequest;

namespace {

// A document made of a head, a middle piece produced count times by a generator, and a tail,
// handed out as it is read.
class MadeStream final : public InputStream {
public:
    using Piece = std::string (*)(long index);
    // The head is the first current piece, so reading begins there without a call to next.
    MadeStream(std::string head, Piece piece, long count, std::string tail)
        : m_head(std::move(head)), m_piece(piece), m_count(count), m_tail(std::move(tail)) {
        m_current = m_head;
    }
    // Hands out bytes from the current piece alone, so a read may return fewer than n at a border
    // between pieces. The caller has to go on reading for the rest.
    int readBytes(std::uint8_t* buffer, int n) override {
        // A loop rather than a single test, because a piece may be empty: plainStory passes an
        // empty head, which is stepped over here.
        while (m_at == m_current.size()) {
            if (!next()) {
                return -1;
            }
        }
        const int count = static_cast<int>(std::min<size_t>(size_t(n), m_current.size() - m_at));
        std::memcpy(buffer, m_current.data() + m_at, size_t(count));
        m_at += size_t(count);
        return count;
    }
    int read() override {
        std::uint8_t byte = 0;
        // Goes through the unsigned byte, so 0xFF comes back as 255 and is not mistaken for the -1
        // of the end.
        return readBytes(&byte, 1) == 1 ? byte : -1;
    }

private:
    // Replaces the current piece by the next: generated ones with index 0 to count - 1, then the
    // tail. One piece is held at a time, which keeps a 100 MB body at about 1 MB here.
    bool next() {
        m_at = 0;
        if (m_index < m_count) {
            m_current = m_piece(m_index++);
            return true;
        }
        if (!m_tailDone) {
            m_tailDone = true;
            m_current = m_tail;
            return true;
        }
        return false;
    }
    std::string m_head;
    Piece m_piece;
    long m_count;
    std::string m_tail;
    std::string m_current;
    size_t m_at = 0;
    long m_index = 0;
    bool m_tailDone = false;
};

// gzip of size bytes of one letter, made a megabyte at a time.
std::vector<std::uint8_t> gzipOfRepeats(size_t size, char letter) {
    z_stream stream{};
    // Level 9 and the top memory level make the result small; 31 selects the gzip wrapper, as 15 +
    // 16.
    deflateInit2(&stream, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    const std::string chunk(1 << 20, letter);
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> piece(1 << 16);
    size_t left = size;
    int flush = Z_NO_FLUSH;
    do {
        // The same chunk is fed again each round. A size of 1 GiB takes 1024 rounds, and size 0
        // takes one round without input that still finishes a valid stream.
        const size_t now = std::min(left, chunk.size());
        left -= now;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        stream.avail_in = static_cast<uInt>(now);
        // A completely filled piece means deflate may have more to hand over, so it is called
        // again before the next chunk replaces its input.
        do {
            stream.next_out = piece.data();
            stream.avail_out = static_cast<uInt>(piece.size());
            deflate(&stream, flush);
            out.insert(out.end(), piece.data(), piece.data() + (piece.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// Feeds the body to a fresh request. An Exception is swallowed because refusing the reply is a
// valid outcome here; the memory used on the way still counts.
void readReply(FuzzEngine& engine, InputStream& body, int kind = 22) {
    FuzzRequest request(&engine, kind);
    try {
        request.handleResponse(body, 0, 0);
    } catch (const Exception&) {
    }
}

// Stores an article with id 1 first and gives the request the same number. declared and
// uncompressed are passed on as given and need not match the body: announcedStory declares
// 2000000000 for twelve bytes.
void readStory(FuzzEngine& engine, InputStream& body, int declared, int uncompressed) {
    ArticleRecord article;
    article.setId(1);
    DatabaseTable(*engine.database()).addRecord(*engine.articles(), article, true);
    ContentRequest request(&engine, 45, 1);
    try {
        request.handleResponse(body, declared, uncompressed);
    } catch (const Exception&) {
    }
}

void emptyReply(FuzzEngine& engine) {
    ByteArrayInputStream body(reinterpret_cast<const std::uint8_t*>("<tolvfeed/>"), 11);
    readReply(engine, body);
}

void announcedStory(FuzzEngine& engine) {
    ByteArrayInputStream body(reinterpret_cast<const std::uint8_t*>("twelve bytes"), 12);
    readStory(engine, body, 2000000000, 0);
}

void gzipStory(FuzzEngine& engine) {
    // Deflate shrinks repeated bytes by about a thousand to one, so the input held in the child is
    // near 1 MB for 1 GiB of story.
    const std::vector<std::uint8_t> gz = gzipOfRepeats(size_t(1) << 30, 's');
    ByteArrayInputStream body(gz.data(), int(gz.size()));
    readStory(engine, body, int(gz.size()), 1 << 30);
}

void plainStory(FuzzEngine& engine) {
    // 100 pieces of 1 MiB are exactly the 100 << 20 bytes declared below, so this story's length
    // is honest.
    MadeStream body("", [](long) { return std::string(1 << 20, 'p'); }, 100, "");
    readStory(engine, body, 100 << 20, 0);
}

void splitDescription(FuzzEngine& engine) {
    // 400 pieces of 512 KiB make 200 MiB. The empty element at the end of each piece breaks the
    // text, so the parser meets many separate texts inside one description.
    MadeStream body("<tolvfeed><channel id=\"4\" token=\"t\"><item id=\"1\"><description>",
                    [](long) { return std::string(512 * 1024, 'd') + "<x/>"; }, 400,
                    "</description></item></channel></tolvfeed>");
    readReply(engine, body);
}

void compressedDescription(FuzzEngine& engine) {
    const std::vector<std::uint8_t> gz = gzipOfRepeats(size_t(250) << 20, 'c');
    // base64Encode writes into a buffer it is handed, so the string gets its full length first.
    std::string text(size_t(base64EncodedLength(int(gz.size()))), '\0');
    base64Encode(gz.data(), int(gz.size()), text.data());
    const std::string reply = "<tolvfeed><channel id=\"4\" token=\"t\"><item id=\"1\"><description c=\"1\">" + text +
                              "</description><enclosure t=\"image/jpeg\">http://a/1.jpg</enclosure></item>"
                              "</channel></tolvfeed>";
    ByteArrayInputStream body(reinterpret_cast<const std::uint8_t*>(reply.data()), int(reply.size()));
    readReply(engine, body);
}

void longOrderList(FuzzEngine& engine) {
    // The head starts the list with 0, which lets each generated id begin with a comma. Piece 2 at
    // i = 5 adds ",10002005"; 3000 pieces of 1000 give three million different ids.
    MadeStream body("<tolvfeed><channel id=\"4\" token=\"t\"><articles>0",
                    [](long index) {
                        std::string ids;
                        for (long i = 0; i < 1000; ++i) {
                            ids += "," + std::to_string(10000000 + index * 1000 + i);
                        }
                        return ids;
                    },
                    3000, "</articles></channel></tolvfeed>");
    readReply(engine, body);
}

// The largest resident size of a child process that reads one reply, in megabytes.
double peakMegabytes(void (*bomb)(FuzzEngine&)) {
    // A process's peak resident size doesn't go down again, so each body gets a child of its own;
    // otherwise a large one would hide the smaller ones after it.
    const pid_t child = fork();
    if (child == 0) {
        FuzzEngine engine;
        bomb(engine);
        // _exit leaves without running exit handlers or flushing output buffers copied from the
        // parent, which would otherwise print the benchmark's text twice.
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    // Linux gives ru_maxrss in kilobytes, hence one division by 1024. What the bomb builds for its
    // own input is part of the figure.
    return double(usage.ru_maxrss) / 1024.0;
}

// The yardstick child also builds an engine and reads a reply, so the base cost shows in both
// figures. The counters keep the values of the last iteration.
void peak(benchmark::State& state, void (*bomb)(FuzzEngine&)) {
    double ours = 0;
    double yardstick = 0;
    for (auto _ : state) {
        ours = peakMegabytes(bomb);
        yardstick = peakMegabytes(emptyReply);
    }
    state.counters["peak_MB"] = ours;
    state.counters["empty_reply_MB"] = yardstick;
    state.counters["ratio"] = yardstick > 0 ? ours / yardstick : 0;
}

}  // namespace

// One iteration is enough, since the result is the peak in the counters and not the time, which
// mostly covers building the body and the two child processes.
BENCHMARK_CAPTURE(peak, story_announcing_2GB, announcedStory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(peak, gzip_story_of_1GiB, gzipStory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(peak, plain_story_of_100MB, plainStory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(peak, description_of_200MB_in_small_texts, splitDescription)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(peak, compressed_description_of_250MB, compressedDescription)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(peak, order_list_of_3_million_ids, longOrderList)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
