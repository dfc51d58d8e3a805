/*
 * Asks the engine afresh on each call and keeps no state.
 */
#include "ui/screens/EngineActivity.h"

#include "data/engine/Engine.h"

bool EngineActivity::isBusy() const { return m_engine.isBusy(); }

String EngineActivity::statusText() const { return m_engine.statusText(); }
