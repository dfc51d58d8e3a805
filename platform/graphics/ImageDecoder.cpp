#include "platform/graphics/DisplayState.h"

GraphicsResult DisplayState::decodeImage(Surface&, const uint8_t*, size_t, uint32_t) const {
    return SURFACE_E_BAD_IMAGE;
}
