#include "data/protocol/StreamToCache.h"

#include "data/protocol/ContentRequest.h"
#include "data/protocol/ProtocolEngine.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/FileCache.h"
#include "platform/core/Exception.h"
#include "platform/core/InputStream.h"

namespace {

constexpr int Piece = 512;

}  // namespace

StreamToCache::StreamToCache(ContentRequest* request, InputStream* stream, int size)
    : m_request(request), m_stream(stream), m_size(size > 0 ? size : 0) {}

bool StreamToCache::run() {
    ProtocolEngine* engine = m_request->protocolEngine();
    // The announced size is only a first guess: a body without a length is read to its end.
    m_buffer.resize(static_cast<size_t>(m_size) + 1);
    int received = 0;
    for (;;) {
        if (engine != nullptr && engine->isStopping()) {
            return false;
        }
        if (static_cast<size_t>(received + Piece) >= m_buffer.size()) {
            m_buffer.resize(m_buffer.size() + m_buffer.size() / 2 + Piece);
        }
        const int n = m_stream->readBytes(m_buffer.data() + received, Piece);
        if (n <= 0) {
            break;
        }
        received += n;
    }
    if (engine != nullptr && engine->isStopping()) {
        return false;
    }
    if (received == 0) {
        throw Exception(String(u"StreamToCache.run(): the full story arrived empty"));
    }
    m_buffer[static_cast<size_t>(received)] = 0;
    FileCache* cache = engine != nullptr ? engine->fileCache(u"full") : nullptr;
    if (cache == nullptr) {
        return false;
    }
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
