// Decodes arbitrary bytes as an image, colour and mask, on a small open display.
#include <cstddef>
#include <cstdint>

#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    struct Screen {
        Display display;
        DisplaySurface surface{display};
    };
    // Kept for the whole run, never destroyed.
    static Screen* screen = [] {
        Screen* s = new Screen;
        s->surface.createDib(0, 16, 16);
        return s;
    }();
    Display* display = &screen->display;
    Surface colour(*display), mask(*display);
    colour.loadFromMemory(0x100, data, size);
    mask.loadFromMemory(0x102, data, size);
    if (colour.hasBuffer() && mask.hasBuffer()) {
        Surface target(*display);
        target.create(0x100, 8, 8);
        target.alphaBlt(0, 0, &colour, nullptr, &mask, nullptr, 0, nullptr);
    }
    return 0;
}
