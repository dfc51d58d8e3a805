#pragma once
// Builds the reader's engine with the content server's operations plugged in: the program's
// start-up calls it once and keeps the engine for the whole run.
#include <memory>

#include "data/engine/Engine.h"
#include "data/engine/ServerApi.h"

class ReaderEngineFactory {
public:
    // The setup's server is replaced by the content server's operations, bound to the new engine
    // before it can start a worker.
    static std::unique_ptr<Engine> create(EngineSetup setup = EngineSetup());
};
