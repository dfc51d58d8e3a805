#pragma once
// The road from the image store to the engine's download tasks. The store only names the task;
// the start-up code plugs in the poster that hands it to the engine (tests plug in a recorder).
#include <cstdint>

#include "platform/core/String.h"

class ImageDownloadPoster {
public:
    virtual ~ImageDownloadPoster() = default;
    // A task of the given type with its two ids and first two texts; the third text stays empty.
    virtual void post(int32_t type, double id1, double id2, const String& text1, const String& text2) = 0;
    // The same, placed ahead of the queued work.
    virtual void postUrgent(int32_t type, double id1, double id2, const String& text1, const String& text2) = 0;
};
