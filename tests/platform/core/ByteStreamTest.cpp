/*
 * Pins down the end-of-data rules of ByteArrayInputStream and the growth and ownership rules of
 * ByteBuffer. The stream tests read a small array to its end and past it, where -1 is the answer
 * to both single and block reads. The buffer tests compare exact capacities, so a change to the
 * growth formula shows up here even if the contents stay right.
 */
#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/ByteBuffer.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ByteArrayInputStream, ReadsInChunksThenReportsTheEnd) {
    const std::uint8_t bytes[] = {1, 2, 3, 4, 5};
    ByteArrayInputStream stream(bytes, 5);
    std::uint8_t buffer[8] = {};

    EXPECT_EQ(stream.readBytes(buffer, 0), 0);  // nothing asked, data left: 0, not the end
    EXPECT_EQ(stream.readBytes(buffer, 3), 3);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(stream.read(), 4);
    EXPECT_EQ(stream.readBytes(buffer, 8), 1);  // only what is left
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(stream.readBytes(buffer, 8), -1);
    // At the end even a request for nothing gives -1, unlike the same request above while data was
    // left.
    EXPECT_EQ(stream.readBytes(buffer, 0), -1);
    EXPECT_EQ(stream.read(), -1);
    stream.close();
}

TEST(ByteArrayInputStream, HighBytesReadAsNonNegativeValues) {
    const std::uint8_t bytes[] = {0xFF, 0x80};
    ByteArrayInputStream stream(bytes, 2);
    // The value must come back as 255; a sign-extended FF would be -1 and look like the end of the
    // stream.
    EXPECT_EQ(stream.read(), 0xFF);
    EXPECT_EQ(stream.read(), 0x80);
    EXPECT_EQ(stream.read(), -1);
}

TEST(ByteArrayInputStream, EmptyOrNegativeLengthIsAtTheEnd) {
    const std::uint8_t bytes[] = {1};
    std::uint8_t buffer[1];
    ByteArrayInputStream empty(bytes, 0);
    ByteArrayInputStream negative(bytes, -7);
    // A null array counts as empty whatever length is given with it, so the 10 is not believed.
    ByteArrayInputStream none(nullptr, 10);
    for (InputStream* stream : std::vector<InputStream*>{&empty, &negative, &none}) {
        EXPECT_EQ(stream->read(), -1);
        EXPECT_EQ(stream->readBytes(buffer, 1), -1);
    }
}

TEST(ByteBuffer, GrowsByAQuarterPlusOneAndKeepsASpareByte) {
    ByteBuffer buffer(16);
    // Fifteen bytes and the spare one fill the capacity of 16 exactly, so the block has not grown
    // yet.
    for (int i = 0; i < 15; ++i) {
        buffer.append(static_cast<std::uint8_t>(i));
    }
    EXPECT_EQ(buffer.capacity(), 16);
    buffer.append(15);  // needs 17: (17 + 1) * 5 / 4
    EXPECT_EQ(buffer.capacity(), 22);
    EXPECT_EQ(buffer.length(), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(buffer.data()[i], i);
    }

    const std::uint8_t more[10] = {};
    // The request is the 16 bytes held, 10 new ones and the spare: 27.
    buffer.appendBytes(more, 10);  // needs 27: 28 * 5 / 4
    EXPECT_EQ(buffer.capacity(), 35);
    EXPECT_EQ(buffer.length(), 26);
    EXPECT_LT(buffer.length(), buffer.capacity());
}

TEST(ByteBuffer, EnsureCapacityBelowCurrentChangesNothing) {
    ByteBuffer buffer(10);
    buffer.ensureCapacity(10);
    EXPECT_EQ(buffer.capacity(), 10);
    buffer.ensureCapacity(11);
    // One byte over the capacity triggers the full growth step: (11 + 1) * 5 / 4 = 15.
    EXPECT_EQ(buffer.capacity(), 15);
}

TEST(ByteBuffer, StartsFromZeroCapacity) {
    ByteBuffer buffer(0);
    buffer.append(7);
    // One byte and the spare need 2, and 15 / 4 rounds down to 3.
    EXPECT_EQ(buffer.capacity(), 3);  // (2 + 1) * 5 / 4
    EXPECT_EQ(buffer.data()[0], 7);
    EXPECT_EQ(buffer.length(), 1);
}

TEST(ByteBuffer, ResetKeepsTheBlockAndDetachHandsItOver) {
    ByteBuffer buffer(4);
    const std::uint8_t bytes[] = {9, 8, 7};
    buffer.appendBytes(bytes, 3);
    // Three bytes and the spare fit the capacity of 4, so neither append below moves the block and
    // its address can be compared right up to the detach.
    const std::uint8_t* block = buffer.data();
    buffer.reset();
    EXPECT_EQ(buffer.length(), 0);
    EXPECT_EQ(buffer.capacity(), 4);
    EXPECT_EQ(buffer.data(), block);

    buffer.appendBytes(bytes, 3);
    // The caller owns the block from here on, and the buffer is left with no block and length 0.
    std::unique_ptr<std::uint8_t[]> taken = buffer.detach();
    EXPECT_EQ(taken.get(), block);
    EXPECT_EQ(taken[2], 7);
    EXPECT_EQ(buffer.data(), nullptr);
    EXPECT_EQ(buffer.length(), 0);

    buffer.append(1);  // still usable after a detach
    EXPECT_EQ(buffer.data()[0], 1);
}

TEST(ByteBuffer, NonPositiveAppendCountsAddNothing) {
    ByteBuffer buffer(4);
    // The null source shows that the count is checked before the pointer is used.
    buffer.appendBytes(nullptr, 0);
    buffer.appendBytes(nullptr, -3);
    EXPECT_EQ(buffer.length(), 0);
    EXPECT_EQ(buffer.capacity(), 4);
}
