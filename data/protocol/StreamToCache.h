#pragma once
// Stores the body of a full-story reply in the "full" file cache and marks the article as
// having its full story. The body is read to the end of the stream whatever size was
// announced, and never beyond the story cache's limit: a larger story is refused with an error
// text. An empty body is a failure and is not stored, so the story can be fetched again.
#include <cstdint>
#include <vector>

class ContentRequest;
class InputStream;

class StreamToCache {
public:
    StreamToCache(ContentRequest* request, InputStream* stream, int size);

    // True when the body was stored.
    bool run();

private:
    ContentRequest* m_request;
    InputStream* m_stream;
    int m_size;
    std::vector<uint8_t> m_buffer;
};
