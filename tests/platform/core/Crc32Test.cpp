#include "platform/core/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

namespace {

// zlib's crc32 is the oracle: every length around the eight-byte steps, every start alignment,
// and a sum continued over pieces equals the sum of the whole.
TEST(Crc32, MatchesZlibAtEveryLengthAlignmentAndSplit) {
    std::mt19937 random(5);
    std::vector<uint8_t> data(70000);
    for (uint8_t& b : data) {
        b = uint8_t(random());
    }
    EXPECT_EQ(crc32Update(0, data.data(), 0), 0u);
    EXPECT_EQ(crc32Update(0, reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
    for (size_t offset = 0; offset < 8; ++offset) {
        for (size_t length : {size_t(1), size_t(7), size_t(8), size_t(9), size_t(15), size_t(16), size_t(17),
                              size_t(63), size_t(64), size_t(65), size_t(255), size_t(4097), size_t(65536)}) {
            const uint8_t* p = data.data() + offset;
            ASSERT_EQ(crc32Update(0, p, length), uint32_t(crc32(0, p, uInt(length))))
                << "offset " << offset << " length " << length;
        }
    }
    const uint32_t whole = uint32_t(crc32(0, data.data(), uInt(data.size())));
    for (size_t split : {size_t(1), size_t(3), size_t(8), size_t(1000), size_t(69999)}) {
        const uint32_t first = crc32Update(0, data.data(), split);
        EXPECT_EQ(crc32Update(first, data.data() + split, data.size() - split), whole) << split;
    }
}

}  // namespace
