#include "data/protocol/ReaderEngineFactory.h"

#include "data/protocol/ContentServerApi.h"
#include "data/protocol/EngineProtocolAdapter.h"

std::unique_ptr<Engine> ReaderEngineFactory::create(EngineSetup setup) {
    auto adapter = std::make_unique<EngineProtocolAdapter>();
    EngineProtocolAdapter* services = adapter.get();
    setup.server = std::make_unique<ContentServerApi>(std::move(adapter));
    auto engine = std::make_unique<Engine>(std::move(setup));
    // The engine owns the operations and with them the adapter; its workers start only later.
    services->bind(*engine);
    return engine;
}
