#pragma once
// The magnitude of a BigInteger: 32-bit words, the most significant first, shared between copies.
// Copies share the words through a use count that any thread may change (the server key is read by
// both engine workers at once); a change to a shared array first makes an array of its own.
#include <atomic>
#include <cstdint>

class WordArray {
public:
    WordArray() noexcept = default;
    // n words, all zero.
    explicit WordArray(int count);
    WordArray(const uint32_t* words, int count);
    WordArray(const WordArray& other) noexcept;
    WordArray(WordArray&& other) noexcept;
    WordArray& operator=(const WordArray& other) noexcept;
    WordArray& operator=(WordArray&& other) noexcept;
    ~WordArray();

    int count() const noexcept { return m_count; }
    const uint32_t* words() const noexcept { return m_words; }
    uint32_t at(int index) const noexcept { return m_words[index]; }
    // The words for writing; copies them first when another array shares them.
    uint32_t* mutableWords();

    bool isShared() const noexcept;

private:
    void release() noexcept;

    int m_count = 0;
    uint32_t* m_words = nullptr;
    std::atomic<int32_t>* m_uses = nullptr;
};
