#include "data/protocol/StreamToCache.h"

#include "data/protocol/ContentRequest.h"
#include "data/protocol/ProtocolEngine.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/FileCache.h"
#include "platform/core/Exception.h"
#include "platform/core/InputStream.h"
#include "platform/core/StringBuffer.h"
#include "platform/services/CacheFiles.h"
#include "platform/services/SettingsStore.h"

#include <memory>

namespace {

constexpr int Piece = 512;
constexpr size_t BufferSize = 16 * 1024;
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

StreamToCache::StreamToCache(ContentRequest* request, InputStream* stream, int)
    : m_request(request), m_stream(stream) {}

bool StreamToCache::run() {
    ProtocolEngine* engine = m_request->protocolEngine();
    FileCache* cache = engine != nullptr ? engine->fileCache(u"full") : nullptr;
    if (cache == nullptr) {
        return false;
    }
    const int64_t bound = storyBound(*cache);
    const double id = m_request->articleId();
    // Neither the announced size nor the stream is trusted: what arrives is written out a
    // buffer at a time, and a story that outgrows the cache it is kept in is refused as soon
    // as it does. Until the file is finished every way out removes what was written.
    m_buffer.resize(BufferSize);
    std::unique_ptr<CacheFileWriter> file;
    int64_t received = 0;
    size_t held = 0;
    const auto flush = [&] {
        if (held == 0) {
            return;
        }
        if (!file) {
            file = cache->beginEntry(id, 0);
        }
        if (!file->write(m_buffer.data(), held)) {
            throw Exception(String(u"StreamToCache.run(): the full story could not be written to the cache"));
        }
        held = 0;
    };
    for (;;) {
        if (engine->isStopping()) {
            return false;
        }
        const int n = m_stream->readBytes(m_buffer.data() + held, Piece);
        if (n <= 0) {
            break;
        }
        received += n;
        held += static_cast<size_t>(n);
        if (received > bound) {
            StringBuffer text(u"StreamToCache.run(): the full story is larger than the story cache (");
            text.append(static_cast<int32_t>(bound / 1024));
            text.append(u" KB)");
            throw Exception(text.toString());
        }
        if (held + Piece > m_buffer.size()) {
            flush();
        }
    }
    if (engine->isStopping()) {
        return false;
    }
    if (received == 0) {
        throw Exception(String(u"StreamToCache.run(): the full story arrived empty"));
    }
    flush();
    if (!cache->store(id, 0, *file)) {
        throw Exception(String(u"StreamToCache.run(): the full story could not be written to the cache"));
    }
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    if (ArticleTable* articles = engine->articles()) {
        const int32_t stored = 1;
        articles->setColumnById(id, ArticleRecord::FullStory, &stored);
    }
    engine->reloadForArticle(id);
    engine->notify(3, m_request->kind(), id, String(), String());
    return true;
}
