#include "data/protocol/StreamToCache.h"

#include "data/protocol/ContentRequest.h"
#include "data/protocol/ProtocolEngine.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/FileCache.h"
#include "platform/core/Exception.h"
#include "platform/core/InputStream.h"
#include "platform/core/StringBuffer.h"
#include "platform/services/SettingsStore.h"

#include <algorithm>

namespace {

constexpr int Piece = 512;
constexpr int SettingStoryCacheKilobytes = 36;
constexpr int64_t DefaultStoryBound = 4096 * 1024;

// The most one story may hold: the story cache's limit, else its setting, else its default.
int64_t storyBound(const FileCache& cache) {
    if (cache.limit() > 0) {
        return cache.limit();
    }
    const int64_t setting = int64_t{settings().getInt(SettingStoryCacheKilobytes)} * 1024;
    return setting > 0 ? setting : DefaultStoryBound;
}

}  // namespace

StreamToCache::StreamToCache(ContentRequest* request, InputStream* stream, int size)
    : m_request(request), m_stream(stream), m_size(size > 0 ? size : 0) {}

bool StreamToCache::run() {
    ProtocolEngine* engine = m_request->protocolEngine();
    FileCache* cache = engine != nullptr ? engine->fileCache(u"full") : nullptr;
    if (cache == nullptr) {
        return false;
    }
    const int64_t bound = storyBound(*cache);
    // Neither the announced size nor the stream is trusted: the buffer grows with what arrives,
    // and a story that outgrows the cache it is kept in is refused as soon as it does.
    // The announcement is a first guess for the buffer, and never more than a small one.
    m_buffer.resize(static_cast<size_t>(std::min<int64_t>({int64_t{m_size}, bound, 64 * 1024})) + 1);
    int received = 0;
    for (;;) {
        if (engine->isStopping()) {
            return false;
        }
        if (static_cast<size_t>(received + Piece) >= m_buffer.size()) {
            const size_t grown = m_buffer.size() + m_buffer.size() / 2 + Piece;
            m_buffer.resize(static_cast<size_t>(std::min<int64_t>(int64_t(grown), bound + Piece + 1)));
        }
        const int n = m_stream->readBytes(m_buffer.data() + received, Piece);
        if (n <= 0) {
            break;
        }
        received += n;
        if (received > bound) {
            StringBuffer text(u"StreamToCache.run(): the full story is larger than the story cache (");
            text.append(static_cast<int32_t>(bound / 1024));
            text.append(u" KB)");
            throw Exception(text.toString());
        }
    }
    if (engine->isStopping()) {
        return false;
    }
    if (received == 0) {
        throw Exception(String(u"StreamToCache.run(): the full story arrived empty"));
    }
    m_buffer[static_cast<size_t>(received)] = 0;
    int32_t size = received;
    cache->store(false, m_request->articleId(), 0, m_buffer.data(), size);
    if (ArticleTable* articles = engine->articles()) {
        const int32_t stored = 1;
        articles->setColumnById(m_request->articleId(), ArticleRecord::FullStory, &stored);
    }
    engine->reloadForArticle(m_request->articleId());
    engine->notify(3, m_request->kind(), m_request->articleId(), String(), String());
    return true;
}
