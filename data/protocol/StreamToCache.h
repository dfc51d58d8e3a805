#pragma once
// Stores the body of a full-story reply in the "full" file cache and marks the article as
// having its full story. The body is read to the end of the stream whatever size was
// announced, and never beyond the story cache's limit: a larger story is refused with an error
// text. The body goes to its cache file as it arrives, so only a small buffer is held whatever
// its size; the file and its row appear only once the whole body is written. An empty body is
// a failure and is not stored, so the story can be fetched again.
#include <cstdint>
#include <vector>

class ContentRequest;
class InputStream;

class StreamToCache {
public:
    // The announced size is not trusted and not used: the stream is read to its end.
    StreamToCache(ContentRequest* request, InputStream* stream, int size);

    // True when the body was stored.
    bool run();

private:
    ContentRequest* m_request;
    InputStream* m_stream;
    std::vector<uint8_t> m_buffer;
};
