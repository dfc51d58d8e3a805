#pragma once
// Where an ImageRecord stands after its last load. Missing pictures may still arrive: the
// engine downloads them into the cache and a later download request loads the file.
#include <cstdint>

enum ImageState : int32_t {
    ImageStateNew = 0,
    ImageStateLoaded = 1,
    ImageStateOutOfMemory = 2,
    ImageStateMissing = 3,
    ImageStateFailed = 4,
};
