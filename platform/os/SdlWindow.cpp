/*
 * Shows a screen of 16-bit pixels in an SDL window and turns SDL's events into WindowEvent values.
 * initialize must succeed before create, which builds the window, renderer and texture. waitEvent
 * pulls raw events and passes them through translate until one means something to the caller.
 * present copies pixels into the texture and showTexture draws it, so the last picture can be
 * redrawn without a new frame. Sizes and pointer positions are kept in unscaled screen pixels,
 * with m_scale applied at the window's edge.
 */
#include "platform/os/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

SdlWindow::SdlWindow(int32_t width, int32_t height) : m_width(width), m_height(height) {}

SdlWindow::~SdlWindow() {
    // The window's objects go first, while the video subsystem they depend on is still running.
    destroy();
    if (m_initialized) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool SdlWindow::initialize() {
    if (m_initialized) {
        return true;
    }
    // The program handles its own signals and needs no screen saver policy of SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }
    m_initialized = true;
    m_wakeType = SDL_RegisterEvents(1);
    // SDL returns this value when it has no event numbers left to hand out.
    if (m_wakeType == static_cast<uint32_t>(-1)) {
        return false;
    }
    return true;
}

void SdlWindow::applyEnvironment(WindowConfig& config) {
    if (const char* screen = std::getenv("TOLVANE_SCREEN")) {
        int width = 0, height = 0;
        // Both numbers must parse and lie within 64 to 4096, or the configured size stays as it
        // was. "320x480" is taken, while "320" yields one number and is ignored.
        if (std::sscanf(screen, "%dx%d", &width, &height) == 2 && width >= 64 && height >= 64 &&
            width <= 4096 && height <= 4096) {
            config.width = width;
            config.height = height;
        }
    }
    if (const char* scale = std::getenv("TOLVANE_SCALE")) {
        // Text that is not a number gives 0 here, which the range check then rejects.
        int value = std::atoi(scale);
        if (value >= 1 && value <= 8) {
            config.scale = value;
        }
    }
}

bool SdlWindow::create(const WindowConfig& config) {
    if (!m_initialized || m_window != nullptr) {
        return false;
    }
    m_width = config.width;
    m_height = config.height;
    // Pointer and resize coordinates are divided by the scale later, so it must never be zero.
    m_scale = config.scale < 1 ? 1 : config.scale;
    // Nearest-neighbour zoom keeps the phone's pixels sharp.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    m_window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                m_width * m_scale, m_height * m_scale, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (m_window == nullptr) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }
    // Takes whichever renderer SDL offers first, with the software one as the fallback.
    m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (m_renderer == nullptr) {
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (m_renderer == nullptr || !makeTexture()) {
        // The message is printed before destroy, whose own SDL calls could replace the error text.
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        destroy();
        return false;
    }
    // Typed characters arrive as text events, with the keyboard layout and Shift applied.
    SDL_StartTextInput();
    // Set last, so wake refuses to post events until the window is complete.
    m_open.store(true);
    return true;
}

// Replaces the texture with a black one of the current m_width and m_height, both at creation and
// after a resize. On failure m_texture is null, which present and showTexture check before
// drawing.
bool SdlWindow::makeTexture() {
    if (m_texture != nullptr) {
        SDL_DestroyTexture(m_texture);
    }
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, m_width, m_height);
    if (m_texture == nullptr) {
        return false;
    }
    // A new texture's pixels are undefined: start black.
    void* bits = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(m_texture, nullptr, &bits, &pitch) == 0) {
        for (int y = 0; y < m_height; ++y) {
            // Clears row by row because pitch, the distance between rows in bytes, may be larger
            // than the two bytes per pixel that a row uses.
            std::fill_n(static_cast<uint8_t*>(bits) + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                        static_cast<size_t>(m_width) * 2, uint8_t{0});
        }
        SDL_UnlockTexture(m_texture);
    }
    return true;
}

void SdlWindow::destroy() {
    m_open.store(false);
    // Texture, renderer, window: destroying a renderer also frees its textures, so the reverse
    // order would release the texture twice. Nulling each pointer makes a second destroy harmless
    // and lets create run again.
    if (m_texture != nullptr) {
        SDL_DestroyTexture(m_texture);
        m_texture = nullptr;
    }
    if (m_renderer != nullptr) {
        SDL_DestroyRenderer(m_renderer);
        m_renderer = nullptr;
    }
    if (m_window != nullptr) {
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
    }
}

SdlWindow::KeyMapping SdlWindow::mapKey(int32_t sdlKey) {
    KeyMapping plain{WindowEvent::KeyDown, WindowEvent::KeyUp, 0};
    // SDL's codes for letters and digits are consecutive, so an offset is enough: the C key gives
    // 65 + 2 = 67, with or without Shift.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) {
        plain.key = 'A' + (sdlKey - SDLK_a);
        return plain;
    }
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) {
        plain.key = '0' + (sdlKey - SDLK_0);
        return plain;
    }
    switch (sdlKey) {
    case SDLK_LEFT: plain.key = 37; return plain;
    case SDLK_UP: plain.key = 38; return plain;
    case SDLK_RIGHT: plain.key = 39; return plain;
    case SDLK_DOWN: plain.key = 40; return plain;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: plain.key = 13; return plain;
    case SDLK_SPACE: plain.key = 32; return plain;
    case SDLK_HOME: plain.key = 36; return plain;
    case SDLK_END: plain.key = 35; return plain;
    case SDLK_PAGEUP: plain.key = 33; return plain;
    case SDLK_PAGEDOWN: plain.key = 34; return plain;
    case SDLK_ESCAPE:
    // Both keys give the same hot key, so the receiver cannot tell them apart.
    case SDLK_BACKSPACE: return KeyMapping{WindowEvent::HotKeyDown, WindowEvent::HotKeyUp, 27};
    case SDLK_F1: return KeyMapping{WindowEvent::SoftKeyDown, WindowEvent::SoftKeyUp, 112};
    case SDLK_F2: return KeyMapping{WindowEvent::SoftKeyDown, WindowEvent::SoftKeyUp, 113};
    default: return KeyMapping{};
    }
}

bool SdlWindow::translate(const SDL_Event& in, WindowEvent& out) {
    out = WindowEvent{};
    // The wake number is assigned at run time and so cannot be a case label below.
    if (in.type == m_wakeType) {
        out.kind = WindowEvent::Wake;
        return true;
    }
    switch (in.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        KeyMapping mapping = mapKey(in.key.keysym.sym);
        if (mapping.down == WindowEvent::None) {
            return false;
        }
        // Auto-repeat only repeats plain keys, as the phone's keypad did.
        if (in.key.repeat != 0 && mapping.down != WindowEvent::KeyDown) {
            return false;
        }
        out.kind = in.type == SDL_KEYDOWN ? mapping.down : mapping.up;
        out.key = mapping.key;
        return true;
    }
    case SDL_TEXTINPUT: {
        std::u16string units = textUnits(in.text.text);
        if (units.empty()) {
            return false;
        }
        // One event carries one UTF-16 unit, but SDL may deliver several characters at once. The
        // first unit is returned now and the rest wait in m_typed, which waitEvent empties before
        // asking SDL for more.
        m_typed.insert(m_typed.end(), units.begin() + 1, units.end());
        out.kind = WindowEvent::Char;
        out.key = units.front();
        return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL also makes mouse events out of touches; those carry this special id and are dropped.
        if (in.button.button != SDL_BUTTON_LEFT || in.button.which == SDL_TOUCH_MOUSEID) {
            return false;
        }
        m_buttonHeld = in.type == SDL_MOUSEBUTTONDOWN;
        out.kind = m_buttonHeld ? WindowEvent::PointerDown : WindowEvent::PointerUp;
        // Whole division maps a block of window pixels to one screen pixel: at scale 2, window x
        // 300 and 301 both give 150.
        out.x = in.button.x / m_scale;
        out.y = in.button.y / m_scale;
        return true;
    case SDL_MOUSEMOTION:
        // Movement counts only as part of a drag. The second test covers a button that is already
        // up although no release event reached this window.
        if (!m_buttonHeld || (in.motion.state & SDL_BUTTON_LMASK) == 0) {
            return false;
        }
        out.kind = WindowEvent::PointerMove;
        out.x = in.motion.x / m_scale;
        out.y = in.motion.y / m_scale;
        return true;
    case SDL_QUIT:
        out.kind = WindowEvent::Close;
        return true;
    case SDL_WINDOWEVENT:
        switch (in.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = WindowEvent::Activate;
            out.flag = 1;
            return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            out.kind = WindowEvent::Activate;
            out.flag = 0;
            // The release may go to another window, so the drag ends here and movement is ignored
            // until the next press.
            m_buttonHeld = false;
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = WindowEvent::Close;
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            // The texture still holds the last frame: show it again without the frame's help.
            showTexture();
            return false;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int32_t width = in.window.data1 / m_scale;
            int32_t height = in.window.data2 / m_scale;
            // A resize that leaves the size in screen pixels unchanged is ignored: at scale 2,
            // going from 480 to 481 window pixels still gives 240. This keeps the picture, which a
            // new texture would lose.
            if (width < 1 || height < 1 || (width == m_width && height == m_height)) {
                return false;
            }
            m_width = width;
            m_height = height;
            if (!makeTexture()) {
                return false;
            }
            out.kind = WindowEvent::ScreenChanged;
            out.width = width;
            out.height = height;
            return true;
        }
        default:
            return false;
        }
    default:
        return false;
    }
}

// Decodes UTF-8 into UTF-16 units. Malformed input never fails the call; it becomes a replacement
// character and decoding goes on behind it.
std::u16string SdlWindow::textUnits(std::string_view utf8) {
    std::u16string units;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<uint8_t>(utf8[i]);
        // The lead byte's high bits tell how many continuation bytes follow, or -1 for a byte that
        // cannot start a character. For C3 A9, extra is 1 and code starts as 3; the next byte adds
        // its six bits, giving (3 << 6) | 0x29 = 0xE9.
        int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t code = extra == 0 ? lead : extra == 1 ? lead & 0x1Fu : extra == 2 ? lead & 0x0Fu : lead & 0x07u;
        bool valid = extra >= 0;
        for (int k = 1; valid && k <= extra; ++k) {
            if (i + static_cast<size_t>(k) >= utf8.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<uint8_t>(utf8[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (next & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        // valid is tested first because extra may be -1, which must not index the table. C0 80
        // decodes to 0, below the 0x80 minimum for two bytes, and is refused.
        if (valid && (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) {
            valid = false;
        }
        if (!valid) {
            units.push_back(u'\uFFFD');
            ++i;
            // Skips the continuation bytes of the bad sequence, so ED A0 80 yields one replacement
            // character instead of three.
            while (i < utf8.size() && (static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80) {
                ++i;
            }
            continue;
        }
        i += static_cast<size_t>(extra) + 1;
        if (code >= 0x10000) {
            // Splits the value into a surrogate pair: 0x1F600 leaves 0xF600, whose upper ten bits
            // give D83D and lower ten DE00.
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    return units;
}

// Zero milliseconds polls, a negative number waits without limit, and a positive one is the budget
// for the whole call, however many events translate discards on the way.
bool SdlWindow::waitEvent(WindowEvent& event, int32_t milliseconds) {
    if (!m_typed.empty()) {
        event = WindowEvent{};
        event.kind = WindowEvent::Char;
        event.key = m_typed.front();
        m_typed.pop_front();
        return true;
    }
    uint32_t start = SDL_GetTicks();
    for (;;) {
        SDL_Event raw;
        int got;
        if (milliseconds == 0) {
            got = SDL_PollEvent(&raw);
        } else if (milliseconds < 0) {
            got = SDL_WaitEvent(&raw);
        } else {
            // Only the remaining time is waited: with 100 ms allowed and a discarded event after
            // 30, the next wait is 70. The unsigned subtraction stays correct when the tick
            // counter wraps.
            uint32_t spent = SDL_GetTicks() - start;
            if (spent >= static_cast<uint32_t>(milliseconds)) {
                // Once the time is up, events already queued are still looked at before giving up.
                got = SDL_PollEvent(&raw);
            } else {
                got = SDL_WaitEventTimeout(&raw, static_cast<int>(static_cast<uint32_t>(milliseconds) - spent));
            }
        }
        if (got == 0) {
            return false;
        }
        if (translate(raw, event)) {
            return true;
        }
    }
}

// Posts the registered event so that a waitEvent blocked in SDL returns with Wake. SDL allows
// pushing from other threads, and m_open is atomic for the same use.
bool SdlWindow::wake() {
    if (!m_open.load()) {
        return false;
    }
    SDL_Event event;
    SDL_zero(event);
    event.type = m_wakeType;
    return SDL_PushEvent(&event) == 1;
}

// area is in the coordinates of pixels, and atX and atY are added to reach the place on the
// screen.
void SdlWindow::present(const PixelView& pixels, const PixelRect& area, int32_t atX, int32_t atY) {
    if (m_texture == nullptr || pixels.bits == nullptr) {
        return;
    }
    // Clip the rectangle to both the pixels and the screen.
    int32_t left = area.left < 0 ? 0 : area.left;
    int32_t top = area.top < 0 ? 0 : area.top;
    int32_t right = area.right > pixels.width ? pixels.width : area.right;
    int32_t bottom = area.bottom > pixels.height ? pixels.height : area.bottom;
    // Moves the source edge by as much as falls off the screen: an area from 0 to 100 with atX -10
    // starts at 10 and fills screen columns 0 to 89.
    if (left + atX < 0) left = -atX;
    if (top + atY < 0) top = -atY;
    if (right + atX > m_width) right = m_width - atX;
    if (bottom + atY > m_height) bottom = m_height - atY;
    if (right > left && bottom > top) {
        SDL_Rect target{left + atX, top + atY, right - left, bottom - top};
        const uint16_t* first = pixels.bits + static_cast<size_t>(top) * static_cast<size_t>(pixels.stride) + left;
        // stride counts pixels while SDL wants bytes, hence the factor of two.
        SDL_UpdateTexture(m_texture, &target, first, pixels.stride * 2);
    }
    showTexture();
}

void SdlWindow::showTexture() {
    if (m_renderer == nullptr || m_texture == nullptr) {
        return;
    }
    SDL_RenderClear(m_renderer);
    // Without rectangles the whole texture is stretched over the whole window, which does the
    // scaling and covers any leftover pixels after a resize.
    SDL_RenderCopy(m_renderer, m_texture, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
}

void SdlWindow::raise() {
    if (m_window != nullptr) {
        // Raising alone does not bring back a minimized window, so it is restored first.
        SDL_RestoreWindow(m_window);
        SDL_RaiseWindow(m_window);
    }
}
