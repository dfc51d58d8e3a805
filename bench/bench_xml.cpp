// Our XmlParser beside expat and pugixml on the same documents. Ours and expat (fed 8192-byte
// chunks, as ours reads its stream) turn every name, attribute and text into a UTF-16 String with
// the same decoder; pugixml's parse_minimal builds its in-memory tree without any conversion, as
// the upper bound. Prints throughput ratios and peak heap.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/FormatInputs.h"
#include "bench/RatioReporter.h"
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/XmlParser.h"

namespace {

using formatinputs::HeapCounter;

struct Input {
    std::string name;
    std::string doc;
};

// Three sizes of two kinds make six documents, generated on the first call. The registered
// benchmarks keep pointers to the elements, so the vector must not grow or be reordered
// afterwards.
std::vector<Input>& inputs() {
    static std::vector<Input> all = [] {
        std::vector<Input> v;
        const struct {
            const char* name;
            size_t size;
        } sizes[] = {{"64K", 64 << 10}, {"1M", 1 << 20}, {"16M", 16 << 20}};
        for (const auto& s : sizes) {
            v.push_back({std::string("reply/") + s.name, formatinputs::refreshReply(s.size)});
            v.push_back({std::string("text/") + s.name, formatinputs::plainXml(s.size)});
        }
        return v;
    }();
    return all;
}

// The decoder every reader's Strings are made with.
struct Decoder : XmlParser {
    // Inheriting from XmlParser brings its decodeUtf8 within reach of the expat reader; being
    // static, this needs no parser object.
    static String decode(const char* bytes, size_t n) {
        return decodeUtf8(reinterpret_cast<const uint8_t*>(bytes), int(n));
    }
};

// Pulls events until the end of the document and adds up the lengths of the Strings made. The sum
// keeps the work from being optimised away and is what main() compares with expat's.
size_t ours(const Input& in) {
    ByteArrayInputStream source(reinterpret_cast<const uint8_t*>(in.doc.data()), int(in.doc.size()));
    XmlParser parser(&source);
    size_t sink = 0;
    for (;;) {
        const int event = parser.next();
        if (event == XmlParser::END_DOCUMENT) {
            return sink;
        }
        if (event == XmlParser::TEXT) {
            sink += size_t(parser.makeString(0).length());
        } else {
            // End tags add their name as well as start tags, matching the two element handlers on
            // the expat side.
            sink += size_t(parser.getName().length());
            for (int i = 0; i < parser.attributeCount(); ++i) {
                sink += size_t(parser.getAttributeName(i).length() + parser.getAttributeValue(i).length());
            }
        }
    }
}

// Expat may hand over one stretch of text in several calls, so the pieces are gathered here and
// decoded as one String. flush() has to run before each tag is counted and once at the end; with
// nothing gathered it does nothing.
struct ExpatState {
    std::string text;
    size_t sink = 0;
    void flush() {
        if (!text.empty()) {
            sink += size_t(Decoder::decode(text.data(), text.size()).length());
            text.clear();
        }
    }
};

void* expatMalloc(size_t n) { return HeapCounter::allocate(n); }
// Always moves to a new block, so the old and the new one are both counted for a moment.
void* expatRealloc(void* p, size_t n) {
    void* q = HeapCounter::allocate(n);
    if (p != nullptr) {
        // The old size is read from 16 bytes before the block, so this depends on the header
        // HeapCounter::allocate writes and has to change with it. The smaller size is copied:
        // growing from 100 to 200 bytes copies 100, shrinking to 50 copies 50.
        std::memcpy(q, p, std::min(n, *reinterpret_cast<size_t*>(static_cast<char*>(p) - 16)));
        HeapCounter::release(p);
    }
    return q;
}
void expatFree(void* p) { HeapCounter::release(p); }

size_t expat(const Input& in) {
    // Sends expat's own allocations through HeapCounter, so that they show in the peak heap table.
    static const XML_Memory_Handling_Suite memory = {expatMalloc, expatRealloc, expatFree};
    ExpatState state;
    XML_Parser parser = XML_ParserCreate_MM("UTF-8", &memory, nullptr);
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(
        parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            auto* s = static_cast<ExpatState*>(data);
            s->flush();
            s->sink += size_t(Decoder::decode(name, std::strlen(name)).length());
            // Expat passes names and values alternately in one array ended by a null pointer, so
            // this loop counts both.
            for (int i = 0; attributes[i] != nullptr; ++i) {
                s->sink += size_t(Decoder::decode(attributes[i], std::strlen(attributes[i])).length());
            }
        },
        [](void* data, const XML_Char* name) {
            auto* s = static_cast<ExpatState*>(data);
            s->flush();
            s->sink += size_t(Decoder::decode(name, std::strlen(name)).length());
        });
    XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int len) {
        static_cast<ExpatState*>(data)->text.append(s, size_t(len));
    });
    // Fed in the chunks our parser reads from its stream.
    constexpr size_t Chunk = 8192;
    for (size_t at = 0; at < in.doc.size(); at += Chunk) {
        const size_t n = std::min(Chunk, in.doc.size() - at);
        // The last argument tells expat that the input is complete. A document of 20000 bytes goes
        // in as 8192, 8192 and 3616, and only the third call passes true.
        XML_Parse(parser, in.doc.data() + at, int(n), at + n == in.doc.size());
    }
    XML_ParserFree(parser);
    // Counts text still waiting because no tag came after it.
    state.flush();
    return state.sink;
}

// load_buffer works on its own copy of the document, so the input stays intact for the next run
// and the copy is part of the cost. The size returned only signals success and is not comparable
// with the other readers' sums.
size_t pugixmlMinimal(const Input& in) {
    pugi::xml_document document;
    const pugi::xml_parse_result result = document.load_buffer(in.doc.data(), in.doc.size(), pugi::parse_minimal);
    return result ? in.doc.size() : 0;
}

void registerAll() {
    // Has to come before the first pugixml document is made, so that no block is allocated by one
    // pair of functions and freed by the other.
    pugi::set_memory_management_functions(HeapCounter::allocate, HeapCounter::release);
    for (Input& in : inputs()) {
        // The benchmark runs after this loop has ended, so it captures this pointer by value; the
        // static vector keeps the target alive.
        const Input* p = &in;
        auto add = [&](const std::string& name, size_t (*fn)(const Input&)) {
            benchmark::RegisterBenchmark(name.c_str(),
                                         [p, fn](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 benchmark::DoNotOptimize(fn(*p));
                                             }
                                             // Counts source bytes, the same number for all three
                                             // readers, so their throughputs can be divided by one
                                             // another.
                                             state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(p->doc.size()));
                                         })
                ->Unit(benchmark::kMicrosecond)
                ->MinTime(0.3);
        };
        // Gives names such as "xml/ours/reply/64K". main() builds the same strings to look up the
        // results, so both places must change together.
        add("xml/ours/" + in.name, ours);
        add("xml/expat/" + in.name, expat);
        add("xml/pugixml-minimal/" + in.name, pugixmlMinimal);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const Input& in : inputs()) {
        // Equal sums show that both readers produced the same amount of text. This is checked
        // before anything is registered, so a mismatch ends the program without timings.
        if (ours(in) != expat(in)) {
            std::fprintf(stderr, "the readers disagree on %s\n", in.name.c_str());
            return 1;
        }
    }
    registerAll();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThroughput ratio, ours to the yardstick (goal: >= 1.0 against expat):\n");
    for (const Input& in : inputs()) {
        reporter.printRatio("vs expat " + in.name, "xml/ours/" + in.name, "xml/expat/" + in.name);
        reporter.printRatio("vs pugixml parse_minimal " + in.name, "xml/ours/" + in.name,
                            "xml/pugixml-minimal/" + in.name);
    }
    std::printf("\nPeak heap in KiB (ours / expat / pugixml):\n");
    for (const Input& in : inputs()) {
        // Each reader runs once more on its own for the peak; its result is not needed here.
        const int64_t a = HeapCounter::measure([&] { ours(in); });
        const int64_t b = HeapCounter::measure([&] { expat(in); });
        const int64_t c = HeapCounter::measure([&] { pugixmlMinimal(in); });
        // The shift turns bytes into KiB, rounding down: 1535 bytes print as 1.
        std::printf("%-12s %8lld %8lld %8lld\n", in.name.c_str(), (long long)(a >> 10), (long long)(b >> 10),
                    (long long)(c >> 10));
    }
    benchmark::Shutdown();
    return 0;
}
