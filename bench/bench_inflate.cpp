// Our inflater beside zlib and libdeflate on the same gzip members: streamed through
// readBytes(8192) against zlib's inflate fed the same chunks, and whole blobs through create
// against one-shot zlib and libdeflate_gzip_decompress. Prints throughput ratios and peak heap.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/FormatInputs.h"
#include "bench/RatioReporter.h"
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/GZIPInputStream.h"

namespace {

using formatinputs::HeapCounter;

// Decompresses each prepared gzip member by five routes, two streaming and three whole, and stops
// a benchmark whose output size is wrong. inputs() builds the data once, and registerAll ties each
// input and route to a benchmark name. main runs them all through a RatioReporter and then asks
// for ratios by those same names, so the name strings in both places must agree. The heap figures
// come from a separate pass after the timing, because that pass switches libdeflate to a counting
// allocator for the whole process.
constexpr int ReadSize = 8192;
// Compressed bytes given to zlib per refill: a 5000-byte member goes in as 2048, 2048 and 904.
constexpr int SourceChunk = 2048;

struct Input {
    std::string name;
    std::string data;
    std::string gz;
};

// Four kinds of data at three sizes, built on the first call. The vector must not grow afterwards,
// since registerAll keeps pointers to its elements.
std::vector<Input>& inputs() {
    static std::vector<Input> all = [] {
        std::vector<Input> v;
        const struct {
            const char* name;
            size_t size;
        } sizes[] = {{"64K", 64 << 10}, {"1M", 1 << 20}, {"16M", 16 << 20}};
        for (const auto& s : sizes) {
            v.push_back({std::string("reply/") + s.name, formatinputs::refreshReply(s.size), {}});
            v.push_back({std::string("text/") + s.name, formatinputs::plainXml(s.size), {}});
            v.push_back({std::string("random/") + s.name, formatinputs::randomData(s.size), {}});
            v.push_back({std::string("runs/") + s.name, formatinputs::longRuns(s.size), {}});
        }
        for (Input& in : v) {
            in.gz = formatinputs::gzipOf(in.data);
        }
        return v;
    }();
    return all;
}

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The buffer is overwritten by each read and only the byte count is kept. An early stop shows up
// as a short total, which the caller compares with the plain size.
size_t oursStreaming(const Input& in, std::vector<uint8_t>& buffer) {
    ByteArrayInputStream source(bytesOf(in.gz), int(in.gz.size()));
    GZIPInputStream stream(&source, int(in.data.size()));
    size_t total = 0;
    for (int n; (n = stream.readBytes(buffer.data(), ReadSize)) > 0;) {
        total += size_t(n);
    }
    return total;
}

// One factor is widened first, so the product is not cut to 32 bits.
void* countedZalloc(void*, unsigned items, unsigned size) { return HeapCounter::allocate(size_t(items) * size); }
void countedZfree(void*, void* p) { HeapCounter::release(p); }

size_t zlibStreaming(const Input& in, std::vector<uint8_t>& buffer) {
    z_stream z{};
    z.zalloc = countedZalloc;
    z.zfree = countedZfree;
    // 31 is 15 for the largest window plus 16, which tells zlib to expect a gzip header and
    // trailer.
    inflateInit2(&z, 31);
    size_t fed = 0;
    size_t total = 0;
    int rc = Z_OK;
    // Goes on only while inflate returns Z_OK, so both the end of the stream and an error leave
    // the loop.
    while (rc == Z_OK) {
        // Refills only when the last chunk is used up, as one chunk can yield several buffers of
        // output. After the last refill, rounds go on without new input until inflate reports the
        // end.
        if (z.avail_in == 0 && fed < in.gz.size()) {
            const size_t n = std::min(size_t(SourceChunk), in.gz.size() - fed);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.gz.data() + fed));
            z.avail_in = unsigned(n);
            fed += n;
        }
        z.next_out = buffer.data();
        z.avail_out = ReadSize;
        rc = inflate(&z, Z_NO_FLUSH);
        // avail_out is the room left over: 192 left of 8192 means 8000 bytes were written.
        total += size_t(ReadSize) - z.avail_out;
    }
    inflateEnd(&z);
    return total;
}

size_t oursWhole(const Input& in) {
    // Declared before holder, so it is destroyed after the stream that reads from it.
    ByteArrayInputStream source(bytesOf(in.gz), int(in.gz.size()));
    std::unique_ptr<GZIPInputStream> holder;
    GZIPInputStream::create(holder, &source, int(in.data.size()), int(in.gz.size()));
    return size_t(holder->outputCount());
}

size_t zlibWhole(const Input& in) {
    // The spare byte makes output that is too long visible: the count then comes to size + 1 and
    // fails the caller's check. new[] leaves the memory uncleared, so no clearing is timed.
    std::unique_ptr<uint8_t[]> out(new uint8_t[in.data.size() + 1]);
    z_stream z{};
    z.zalloc = countedZalloc;
    z.zfree = countedZfree;
    inflateInit2(&z, 31);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.gz.data()));
    z.avail_in = unsigned(in.gz.size());
    z.next_out = out.get();
    z.avail_out = unsigned(in.data.size() + 1);
    inflate(&z, Z_FINISH);
    const size_t total = z.total_out;
    inflateEnd(&z);
    return total;
}

size_t libdeflateWhole(const Input& in) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[in.data.size() + 1]);
    // Made and freed within each call, as zlib's state is in zlibWhole, so both timings include
    // the setup.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    size_t total = 0;
    libdeflate_gzip_decompress(d, in.gz.data(), in.gz.size(), out.get(), in.data.size() + 1, &total);
    libdeflate_free_decompressor(d);
    return total;
}

void registerAll() {
    for (Input& in : inputs()) {
        // The benchmarks run after this function has returned, so the lambda copies this pointer
        // into the static vector and does not refer to the loop variable.
        const Input* p = &in;
        auto add = [&](const std::string& name, auto fn) {
            benchmark::RegisterBenchmark(name.c_str(),
                                         [p, fn](benchmark::State& state) {
                                             // Allocated before the timed loop, so the streaming
                                             // routes are not charged for it.
                                             std::vector<uint8_t> buffer(ReadSize);
                                             for (auto _ : state) {
                                                 const size_t n = fn(*p, buffer);
                                                 if (n != p->data.size()) {
                                                     state.SkipWithError("wrong output size");
                                                     break;
                                                 }
                                                 benchmark::DoNotOptimize(n);
                                             }
                                             state.SetBytesProcessed(int64_t(state.iterations()) *
                                                                     int64_t(p->data.size()));
                                         })
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.3);
        };
        add("stream/ours/" + in.name, oursStreaming);
        add("stream/zlib/" + in.name, zlibStreaming);
        // The whole-blob routes take no buffer; the lambda drops it so that add can call every
        // route the same way.
        add("whole/ours/" + in.name, [](const Input& i, std::vector<uint8_t>&) { return oursWhole(i); });
        add("whole/zlib/" + in.name, [](const Input& i, std::vector<uint8_t>&) { return zlibWhole(i); });
        add("whole/libdeflate/" + in.name, [](const Input& i, std::vector<uint8_t>&) { return libdeflateWhole(i); });
    }
}

void printPeakHeap() {
    // Applies to decompressors allocated from here on, so it must come before the measurements
    // below.
    libdeflate_set_memory_allocator(HeapCounter::allocate, HeapCounter::release);
    std::printf("\nPeak heap in KiB (streaming ours / zlib; whole ours / zlib / libdeflate):\n");
    std::vector<uint8_t> buffer(ReadSize);
    for (const Input& in : inputs()) {
        const int64_t s1 = HeapCounter::measure([&] { oursStreaming(in, buffer); });
        const int64_t s2 = HeapCounter::measure([&] { zlibStreaming(in, buffer); });
        const int64_t w1 = HeapCounter::measure([&] { oursWhole(in); });
        const int64_t w2 = HeapCounter::measure([&] { zlibWhole(in); });
        const int64_t w3 = HeapCounter::measure([&] { libdeflateWhole(in); });
        // Shifting by 10 rounds down to whole KiB, so 1536 bytes prints as 1.
        std::printf("%-12s %8lld %8lld   %8lld %8lld %8lld\n", in.name.c_str(), (long long)(s1 >> 10),
                    (long long)(s2 >> 10), (long long)(w1 >> 10), (long long)(w2 >> 10), (long long)(w3 >> 10));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Has to come before the run, which sees only what is registered by then.
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThroughput ratio, ours to the yardstick (goal: >= 1.0 against zlib, >= 0.6 against libdeflate):\n");
    for (const Input& in : inputs()) {
        reporter.printRatio("stream vs zlib " + in.name, "stream/ours/" + in.name, "stream/zlib/" + in.name);
        reporter.printRatio("whole vs zlib " + in.name, "whole/ours/" + in.name, "whole/zlib/" + in.name);
        reporter.printRatio("whole vs libdeflate " + in.name, "whole/ours/" + in.name, "whole/libdeflate/" + in.name);
    }
    printPeakHeap();
    benchmark::Shutdown();
    return 0;
}
