#pragma once
// The engine as the activity indicator sees it: busy while tasks run, with the engine's status.
#include "ui/toolkit/ActivitySource.h"

class Engine;

class EngineActivity final : public ActivitySource {
public:
    explicit EngineActivity(Engine& engine) : m_engine(engine) {}

    bool isBusy() const override;
    String statusText() const override;

private:
    Engine& m_engine;
};
