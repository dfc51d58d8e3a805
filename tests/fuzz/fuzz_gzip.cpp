// Feeds arbitrary bytes to the gzip reader both ways it is used: streamed in reads whose size
// the input picks, and inflated whole by create. Either may throw; neither may misbehave.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/Exception.h"
#include "platform/core/GZIPInputStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const int length = int(size);
    const int readSize = size > 0 ? 1 + data[size - 1] * 37 % 9000 : 1;
    std::vector<uint8_t> buffer(size_t(readSize) + 1);
    try {
        ByteArrayInputStream source(data, length);
        GZIPInputStream stream(&source, 0);
        // Bounded so a small input that expands hugely does not stall the run.
        long total = 0;
        for (int n; total < (64L << 20) && (n = stream.readBytes(buffer.data(), readSize)) > 0;) {
            total += n;
        }
    } catch (const Exception&) {
    }
    try {
        ByteArrayInputStream source(data, length);
        std::unique_ptr<GZIPInputStream> holder;
        GZIPInputStream::create(holder, &source, 1 + length * 8, length);
        volatile uint8_t sink = 0;
        if (holder->outputCount() > 0) {
            sink = holder->window()[holder->outputCount() - 1];
        }
        (void)sink;
    } catch (const Exception&) {
    }
    return 0;
}
