#pragma once
// Sends the view and click reports of shown ads to the engine (task 65, filled here and handed
// over whole). The article page reports through it directly; installed as the toolkit's
// AdReporter it also reports the ads the headline lists show. UI thread only.
#include "ui/toolkit/AdReporter.h"

class Engine;

class EngineAdReporter final : public AdReporter {
public:
    EngineAdReporter() = default;

    // Through Engine::instance; nothing without an engine or for an ad without id.
    void reportView(const AdContent& ad) override;
    void reportClick(const AdContent& ad);

    static void report(Engine& engine, const AdContent& ad, const char16_t* type);
};
