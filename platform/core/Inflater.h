#pragma once
// The deflate decoder behind GZIPInputStream: an LSB-first bit reader over a pulled input buffer,
// table-driven canonical Huffman decoding and a block state machine that stops wherever the
// caller's output limit falls and goes on from there at the next call.
#include <cstdint>
#include <memory>

class Inflater {
public:
    enum class Error {
        // The source ended while bits were still needed.
        TruncatedInput,
        // A block type that is neither stored, fixed nor dynamic, or a stored length whose
        // complement does not match.
        InvalidBlock,
        // Any other malformed data: bad code lengths, unused codes, distances beyond the output.
        InvalidData,
    };

    // Thrown by every decoding call; the owner turns it into its own error text.
    struct Failure {
        Error error;
    };

    // Pulls up to capacity bytes; the count, or a value below 1 at the end of the source.
    using ReadFunction = int (*)(void* context, uint8_t* buffer, int capacity);

    static constexpr int InputBlockSize = 2048;
    static constexpr int HistorySize = 32768;

    // wholeOutputSize >= 0: the output goes into one buffer of exactly that many bytes that also
    // serves as the whole history, and decoding stops when it is full. Otherwise (-1) the output
    // goes through a sliding 32 KiB history.
    Inflater(ReadFunction read, void* context, int wholeOutputSize);
    ~Inflater();

    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // One byte of the stream read whole (the container header before the deflate data).
    uint8_t readByte();

    // Up to n decoded bytes into dest; 0 once the final block has ended (or a whole-output buffer
    // is full).
    int read(uint8_t* dest, int n);

    // Whole-output mode: decodes until the buffer is full or the final block has ended. A full
    // buffer must be where the data ends: any further byte fails as invalid data.
    void inflateAll();

    // The final block has ended; the bits that follow are the container's.
    bool finished() const { return m_state == State::Done && m_matchRemaining == 0; }

    const uint8_t* output() const { return m_out.get(); }
    int64_t outputCount() const { return m_slid + m_outPos; }
    // CRC-32 of every byte produced so far.
    uint32_t outputCrc() const { return m_crc; }

private:
    enum class State { BlockHeader, Stored, Huffman, Done };

    // Decodes until m_outPos reaches limit or the data ends, and adds the new bytes to the CRC.
    void produce(int limit);
    void decode(int limit);
    void readBlockHeader();
    void readDynamicTables();
    void buildFixedTables();
    void copyStored(int limit);
    bool huffmanFast(int limit);
    void huffmanSlow(int limit);
    void copyMatch(int limit);
    void slideWindow();
    void expectEnd();

    uint32_t decodeSlow(const uint32_t* table, unsigned rootBits);
    uint32_t takeBits(unsigned n);
    void pullByte();
    void consume(unsigned n);
    bool refillInput();
    [[noreturn]] static void fail(Error error);

    ReadFunction m_readFunction;
    void* m_context;

    std::unique_ptr<uint8_t[]> m_in;
    int m_inPos = 0;
    int m_inEnd = 0;
    bool m_sourceEnded = false;

    uint64_t m_bits = 0;
    int m_bitCount = 0;
    // Zero bytes that stand in for data past the end of the source; reaching them is a failure.
    int m_padBytes = 0;

    std::unique_ptr<uint8_t[]> m_out;
    int m_outCapacity = 0;
    int m_outPos = 0;
    int m_readPos = 0;
    // Bytes dropped from the front of the streaming buffer so far.
    int64_t m_slid = 0;
    bool m_whole = false;

    State m_state = State::BlockHeader;
    bool m_final = false;
    bool m_fixedLoaded = false;
    int m_storedRemaining = 0;
    int m_matchRemaining = 0;
    int m_matchDistance = 0;
    uint32_t m_crc = 0;

    std::unique_ptr<uint32_t[]> m_litlen;
    std::unique_ptr<uint32_t[]> m_dist;
};
