/*
 * Forwards the static calls to the Operations object that the layer currently hands out. The layer
 * is built around NoDisplay, whose answers mean not available, and use() passes it a replacement.
 */
#include "platform/os/DisplayOrientation.h"

#include "platform/os/ReplaceableLayer.h"

namespace {

class NoDisplay : public DisplayOrientation::Operations {
public:
    uint32_t windowProcessId(void*) override { return 0; }
    uint32_t foregroundProcessId() override { return 0; }
    // The angle stays unwritten, so callers must check the result before reading it.
    bool current(DisplayOrientation::Angle*) override { return false; }
    bool change(DisplayOrientation::Angle) override { return false; }
};

ReplaceableLayer<DisplayOrientation::Operations>& layer() {
    // Left allocated, so that calls made during process exit still find it.
    static auto* layer = new ReplaceableLayer<DisplayOrientation::Operations>(new NoDisplay);
    return *layer;
}

DisplayOrientation::Operations& display() { return layer().operations(); }

}  // namespace

void DisplayOrientation::use(Operations* operations) { layer().use(operations); }

uint32_t DisplayOrientation::windowProcessId(void* window) { return display().windowProcessId(window); }

uint32_t DisplayOrientation::foregroundProcessId() { return display().foregroundProcessId(); }

bool DisplayOrientation::current(Angle* angle) { return display().current(angle); }

bool DisplayOrientation::change(Angle angle) { return display().change(angle); }
