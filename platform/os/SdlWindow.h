#pragma once
// The window backend of the desktop: one SDL2 window sized like a phone screen (an integer zoom
// with nearest-neighbour filtering), an RGB565 streaming texture that each present updates in
// the changed rectangle only, the keyboard mapped onto the phone's keys, the left mouse button as
// the stylus. Other threads wake the loop with a registered SDL event that carries nothing.
#include "platform/os/WindowBackend.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

class SdlWindow : public WindowBackend {
public:
    // What one SDL key becomes: nothing, a plain key, the Back hot key or a soft key.
    struct KeyMapping {
        WindowEvent::Kind down = WindowEvent::None;
        WindowEvent::Kind up = WindowEvent::None;
        int32_t key = 0;
    };

    // The screen the window will show (the phone's size), before any window exists.
    explicit SdlWindow(int32_t width = 240, int32_t height = 320);
    ~SdlWindow() override;

    bool initialize() override;
    bool create(const WindowConfig& config) override;
    void destroy() override;
    bool exists() const override { return m_window != nullptr; }
    int32_t screenWidth() const override { return m_width; }
    int32_t screenHeight() const override { return m_height; }
    bool waitEvent(WindowEvent& event, int32_t milliseconds) override;
    bool wake() override;
    void present(const PixelView& pixels, const PixelRect& area, int32_t atX, int32_t atY) override;
    void raise() override;

    // The phone key of an SDL key code (SDL_Keycode).
    static KeyMapping mapKey(int32_t sdlKey);

    // The UTF-16 units of the text an SDL text input event carries (UTF-8); surrogate pairs
    // for characters beyond the basic plane, U+FFFD for malformed bytes.
    static std::u16string textUnits(std::string_view utf8);

    // The size and zoom asked for by the environment: TOLVANE_SCREEN=<w>x<h>, TOLVANE_SCALE=<n>.
    static void applyEnvironment(WindowConfig& config);

private:
    // False when the SDL event means nothing to the frame.
    bool translate(const SDL_Event& in, WindowEvent& out);
    bool makeTexture();
    void showTexture();

    bool m_initialized = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    SDL_Texture* m_texture = nullptr;
    int32_t m_width;
    int32_t m_height;
    int32_t m_scale = 1;
    bool m_buttonHeld = false;
    // Units of typed text not yet handed out: one text event gives one Char event per unit.
    std::deque<char16_t> m_typed;
    uint32_t m_wakeType = 0;
    std::atomic<bool> m_open{false};
};
