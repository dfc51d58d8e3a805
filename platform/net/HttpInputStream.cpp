#include "platform/net/HttpInputStream.h"

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/core/Exception.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Thread.h"
#include "platform/net/HttpConnection.h"
#include "platform/net/NetworkError.h"

// What the stream and its reader thread share. The body is kept in blocks made as data
// arrives, and the reader stays at most a few blocks ahead of the stream, so neither a declared
// length nor a slow parser makes it hold more than that; the reader writes only past `received`
// and the stream reads only below it.
class HttpBodyState : public Thread {
public:
    static constexpr int BlockSize = 64 * 1024;
    static constexpr int BlocksAhead = 4;

    HttpBodyState(HttpConnection* connection, int size) : m_connection(connection), m_size(size) {}

    void startReader() {
        if (!start(String(u"HttpBodyReader"), ThreadPriority::BelowNormal)) {
            std::lock_guard<std::mutex> hold(m_lock);
            m_error = EAGAIN;
            m_finished = true;
        }
    }

    // Asks the reader to stop, wakes a read or a wait for room it is in, and waits until run has
    // returned its last touch of this object; only then may the owner free it.
    void stop() {
        m_stopping.store(true, std::memory_order_release);
        m_connection->abort();
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.notify_all();
        m_changed.wait(hold, [this] { return m_finished; });
    }

    // Copies up to n bytes at `taken` into out; 0 once the whole declared body was handed out,
    // -1 when the reader ended with an error or before the declared length. Waits only while
    // no data is waiting.
    int take(std::uint8_t* out, int n) {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_received > m_taken || m_finished; });
        if (m_received == m_taken) {
            return m_error != 0 || m_taken < m_size ? -1 : 0;
        }
        int copied = 0;
        while (copied < n && m_taken < m_received) {
            int offset = static_cast<int>((m_taken - m_firstBlockOffset) % BlockSize);
            int count = std::min({n - copied, BlockSize - offset,
                                  static_cast<int>(m_received - m_taken)});
            std::memcpy(out + copied, m_blocks.front().get() + offset, static_cast<std::size_t>(count));
            copied += count;
            m_taken += count;
            // A block handed out completely is freed at once, which makes room for the reader.
            if (offset + count == BlockSize) {
                m_blocks.pop_front();
                m_firstBlockOffset += BlockSize;
                m_changed.notify_all();
            }
        }
        return copied;
    }

    long long peak() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_peak;
    }

protected:
    void run() override {
        int error = 0;
        long long received = 0;
        while (!m_stopping.load(std::memory_order_acquire) && received < m_size) {
            std::uint8_t* target;
            int room;
            {
                std::unique_lock<std::mutex> hold(m_lock);
                long long blockEnd = m_firstBlockOffset + static_cast<long long>(m_blocks.size()) * BlockSize;
                if (received == blockEnd) {
                    m_changed.wait(hold, [this] {
                        return m_blocks.size() < BlocksAhead || m_stopping.load(std::memory_order_acquire);
                    });
                    if (m_stopping.load(std::memory_order_acquire)) {
                        break;
                    }
                    m_blocks.push_back(std::make_unique<std::uint8_t[]>(
                        static_cast<std::size_t>(std::min<long long>(BlockSize, m_size - received))));
                }
                int offset = static_cast<int>((received - m_firstBlockOffset) % BlockSize);
                target = m_blocks.back().get() + offset;
                room = static_cast<int>(std::min<long long>(BlockSize - offset, m_size - received));
            }
            long got = m_connection->readBody(target, static_cast<std::size_t>(room));
            if (got < 0) {
                if (!m_stopping.load(std::memory_order_acquire)) {
                    error = m_connection->lastReadError();
                    if (error == 0) {
                        error = -1;
                    }
                }
                break;
            }
            if (got == 0) {
                break;
            }
            received += got;
            std::lock_guard<std::mutex> hold(m_lock);
            m_received = received;
            m_peak = std::max(m_peak, m_received - m_taken);
            m_changed.notify_all();
        }
        // The last touch of this object: the owner may free it once the lock is released.
        std::lock_guard<std::mutex> hold(m_lock);
        m_error = error;
        m_finished = true;
        m_changed.notify_all();
    }

private:
    HttpConnection* m_connection;
    const long long m_size;
    std::atomic<bool> m_stopping{false};

    std::mutex m_lock;
    std::condition_variable m_changed;
    // Guarded by m_lock. The last block is sized to what is left of the declared length.
    std::deque<std::unique_ptr<std::uint8_t[]>> m_blocks;
    long long m_firstBlockOffset = 0;
    long long m_received = 0;
    long long m_taken = 0;
    bool m_finished = false;
    int m_error = 0;
    long long m_peak = 0;
};

HttpInputStream::HttpInputStream(HttpConnection* connection, int declaredLength)
    : m_connection(connection),
      m_buffer(std::make_unique<std::uint8_t[]>(BufferSize)),
      m_remaining(declaredLength < 0 ? -1 : declaredLength) {
    if (declaredLength > BufferSize) {
        m_state = std::make_unique<HttpBodyState>(connection, declaredLength);
        m_state->startReader();
    }
}

HttpInputStream::~HttpInputStream() {
    close();
}

void HttpInputStream::close() {
    if (m_state) {
        m_state->stop();
        m_state.reset();
    }
    m_buffer.reset();
    m_capacity = 0;
    m_filled = 0;
    m_position = 0;
    m_remaining = 0;
}

long long HttpInputStream::readAheadPeak() const {
    return m_state ? m_state->peak() : 0;
}

int HttpInputStream::readBytes(std::uint8_t* buffer, int n) {
    if (!fill()) {
        return -1;
    }
    int count = std::min(m_filled - m_position, std::max(n, 0));
    std::memcpy(buffer, m_buffer.get() + m_position, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

int HttpInputStream::read() {
    if (!fill()) {
        return -1;
    }
    return m_buffer[static_cast<std::size_t>(m_position++)];
}

bool HttpInputStream::fill() {
    if (m_position < m_filled) {
        return true;
    }
    if (!m_buffer) {
        return false;
    }
    return m_state ? fillFromReader() : fillDirect();
}

bool HttpInputStream::fillDirect() {
    if (m_remaining == 0) {
        return false;
    }
    int room = m_capacity - 1;
    if (m_remaining > 0) {
        room = std::min(room, m_remaining);
    }
    long got = m_connection->readBody(m_buffer.get(), static_cast<std::size_t>(room));
    if (got < 0) {
        fail();
    }
    if (got == 0) {
        // A body that ends before its declared length is cut short, not complete.
        bool cut = m_remaining > 0;
        m_remaining = 0;
        if (cut) {
            fail();
        }
        return false;
    }
    if (m_remaining > 0) {
        m_remaining -= static_cast<int>(got);
    }
    m_filled = static_cast<int>(got);
    m_buffer[static_cast<std::size_t>(m_filled)] = 0;
    m_position = 0;
    return true;
}

bool HttpInputStream::fillFromReader() {
    int got = m_state->take(m_buffer.get(), m_capacity - 1);
    if (got < 0) {
        fail();
    }
    if (got == 0) {
        return false;
    }
    m_filled = got;
    m_buffer[static_cast<std::size_t>(m_filled)] = 0;
    m_position = 0;
    return true;
}

void HttpInputStream::fail() {
    // The read itself is not recorded: the text names the last recorded network error.
    StringBuffer text;
    text.append(u"Http error: ");
    text.append(lastNetworkErrorText());
    String message = text.toString();
    throw Exception(message.left(255));
}
