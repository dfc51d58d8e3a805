#pragma once
// The pictures a screen has asked the engine for while it is open. The engine's urgent queue
// takes an equal download again, and screens lay out and rebuild their pages many times, so a
// screen asks for each missing picture once per showing; later looks only pick up a picture whose
// download has landed in the cache since.
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "platform/core/String.h"

class ImageHolder;

class PictureRequests {
public:
    // The first time for the address and size: the urgent download (when pictures may be loaded);
    // afterwards: the cache file is looked at again, nothing is posted.
    void ask(const ImageHolder& image, const String& address, int32_t size);
    // The next showing asks again for what is still missing.
    void clear() { m_asked.clear(); }

private:
    std::set<std::pair<std::u16string, int32_t>> m_asked;
};
