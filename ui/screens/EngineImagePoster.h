#pragma once
// Hands the image store's download tasks to the engine. The root controller plugs it in when it
// has made the engine and takes it out again before the engine could go.
#include "ui/toolkit/ImageDownloadPoster.h"

class Engine;

class EngineImagePoster final : public ImageDownloadPoster {
public:
    explicit EngineImagePoster(Engine& engine) : m_engine(engine) {}

    void post(int32_t type, double id1, double id2, const String& text1, const String& text2) override;
    void postUrgent(int32_t type, double id1, double id2, const String& text1, const String& text2) override;

private:
    Engine& m_engine;
};
