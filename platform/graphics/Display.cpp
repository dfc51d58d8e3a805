/*
 * Builds the display state in a local pointer and moves it into m_state only when its parts exist,
 * so isOpen() also tells whether construction succeeded.
 */
#include "platform/graphics/Display.h"

#include <new>

#include "platform/graphics/DisplayState.h"
#include "platform/graphics/RasterOps.h"
#include "platform/graphics/SystemFont.h"

Display::Display() {
    std::unique_ptr<DisplayState> state(new (std::nothrow) DisplayState);
    if (!state) {
        return;
    }
    state->rasterOps.reset(new (std::nothrow) RasterOps);
    if (!state->rasterOps) {
        return;  // everything made so far goes with `state`
    }
    // SystemFont receives this display while m_state is still empty, so state() returns null
    // during its constructor.
    state->systemFont.reset(new (std::nothrow) SystemFont(*this));
    if (!state->systemFont || !state->systemFont->isValid()) {
        return;
    }
    m_state = std::move(state);
}

Display::~Display() { close(); }

void Display::close() {
    if (m_state) {
        m_state->rasterOps.reset();
        m_state->systemFont.reset();
        m_state.reset();
    }
}
