#pragma once
// The window the application frame draws into, as a small table of operations implemented once
// per backend: a real SDL2 window and a headless one for tests. The frame knows nothing else of
// the windowing system: it asks for events, hands over RGB565 pixels to show and wakes the loop
// from other threads. Key codes in events are already the frame's own virtual-key numbers.
#include <cstdint>
#include <string>

struct WindowEvent {
    enum Kind {
        None,
        KeyDown,      // key: a virtual-key code (arrows 37-40, 13, letters and digits upper case)
        KeyUp,
        Char,         // key: one UTF-16 unit of typed text (a pair arrives as two events)
        HotKeyDown,   // the Back key (27), which the shell delivers as a hot key
        HotKeyUp,
        SoftKeyDown,  // key: 112 (left) or 113 (right)
        SoftKeyUp,
        PointerDown,  // x, y in screen pixels (the window's scale already taken off)
        PointerUp,
        PointerMove,  // only while the button is held
        Activate,     // flag: 1 activated, 0 deactivated; byClick when a click activated it
        ScreenChanged,  // the screen size changed (width, height)
        Close,        // the window's close button
        Expose,       // the window's pixels were lost and must be shown again
        Command,      // key: a command id (tests inject them as the shell's WM_COMMAND)
        Wake,         // another thread called wake()
        Quit,         // the loop must end
    };

    Kind kind = None;
    int32_t key = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t flag = 0;
    bool byClick = false;
};

// A rectangle of pixels, right and bottom exclusive.
struct PixelRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool isEmpty() const { return right <= left || bottom <= top; }
};

// Pixels lent to present: row y starts at bits + y * stride; rows top-down, RGB565.
struct PixelView {
    const uint16_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

struct WindowConfig {
    std::string title;  // UTF-8
    int32_t width = 240;
    int32_t height = 320;
    int32_t scale = 1;  // integer zoom, nearest-neighbour
};

class WindowBackend {
public:
    WindowBackend() = default;
    virtual ~WindowBackend() = default;
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // Prepares the windowing system (false when it cannot be used at all).
    virtual bool initialize() = 0;
    // Makes the window, sized like the configured screen; false on failure.
    virtual bool create(const WindowConfig& config) = 0;
    virtual void destroy() = 0;
    virtual bool exists() const = 0;

    // The visible screen the window shows, in screen pixels.
    virtual int32_t screenWidth() const = 0;
    virtual int32_t screenHeight() const = 0;

    // Waits up to the given milliseconds (negative: for ever, 0: only what is already there)
    // for one event; false when the time ran out.
    virtual bool waitEvent(WindowEvent& event, int32_t milliseconds) = 0;

    // From any thread: makes the loop's waitEvent return a Wake event soon. False when the
    // window is gone.
    virtual bool wake() = 0;

    // Shows the part of the pixels inside the rectangle (in the pixels' coordinates) at the
    // given position of the screen.
    virtual void present(const PixelView& pixels, const PixelRect& area, int32_t atX, int32_t atY) = 0;

    // Brings the window to the front (a second start of the program asks for this).
    virtual void raise() = 0;

    // A backend that answers message boxes itself (a test script) sets the answer and returns
    // true; otherwise the frame draws the box and waits for the user.
    virtual bool answerMessageBox(const std::u16string& text, const std::u16string& title,
                                  uint32_t flags, int32_t& answer) {
        (void)text;
        (void)title;
        (void)flags;
        (void)answer;
        return false;
    }
};
