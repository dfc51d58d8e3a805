#pragma once
// Told of every entry a FileCache evicts; the engine listens on the full-story cache to mark the
// article's story as gone. Called with the cache's lock and its eviction transaction held.
class FileCacheListener {
public:
    virtual ~FileCacheListener() = default;
    virtual void onCacheEntryRemoved(double id) = 0;
};
