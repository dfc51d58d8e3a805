// The SDL2 window backend on SDL's offscreen video driver: key mapping, events and their scale,
// the cross-thread wake, and the whole frame run over it with the fake root.
#include "FakeRoot.h"
#include "platform/app/ManualClock.h"
#include "platform/os/SdlWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The dummy driver needs no display and loads no GL stack, whose own allocations outlive the
// process and would read as leaks under the sanitizers.
void useOffscreenVideo() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

TEST(SdlKeys, ThePhoneKeysOfTheKeyboard) {
    struct Case {
        int32_t sdl;
        WindowEvent::Kind down;
        int32_t key;
    } cases[] = {
        {SDLK_LEFT, WindowEvent::KeyDown, 37},      {SDLK_UP, WindowEvent::KeyDown, 38},
        {SDLK_RIGHT, WindowEvent::KeyDown, 39},     {SDLK_DOWN, WindowEvent::KeyDown, 40},
        {SDLK_RETURN, WindowEvent::KeyDown, 13},    {SDLK_KP_ENTER, WindowEvent::KeyDown, 13},
        {SDLK_a, WindowEvent::KeyDown, 'A'},        {SDLK_z, WindowEvent::KeyDown, 'Z'},
        {SDLK_0, WindowEvent::KeyDown, '0'},        {SDLK_9, WindowEvent::KeyDown, '9'},
        {SDLK_SPACE, WindowEvent::KeyDown, 32},     {SDLK_HOME, WindowEvent::KeyDown, 36},
        {SDLK_END, WindowEvent::KeyDown, 35},       {SDLK_PAGEUP, WindowEvent::KeyDown, 33},
        {SDLK_PAGEDOWN, WindowEvent::KeyDown, 34},  {SDLK_ESCAPE, WindowEvent::HotKeyDown, 27},
        {SDLK_BACKSPACE, WindowEvent::HotKeyDown, 27}, {SDLK_F1, WindowEvent::SoftKeyDown, 112},
        {SDLK_F2, WindowEvent::SoftKeyDown, 113},   {SDLK_F5, WindowEvent::None, 0},
    };
    for (const Case& c : cases) {
        SdlWindow::KeyMapping mapping = SdlWindow::mapKey(c.sdl);
        EXPECT_EQ(mapping.down, c.down) << c.sdl;
        EXPECT_EQ(mapping.key, c.key) << c.sdl;
    }
}

void pushKey(uint32_t type, SDL_Keycode key) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.key.keysym.sym = key;
    SDL_PushEvent(&event);
}

void pushButton(uint32_t type, int x, int y) {
    SDL_Event event;
    SDL_zero(event);
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.x = x;
    event.button.y = y;
    SDL_PushEvent(&event);
}

void pushMotion(int x, int y, uint32_t state) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = state;
    SDL_PushEvent(&event);
}

// The next event the frame would see, skipping what SDL adds on its own (window shown, focus).
WindowEvent next(SdlWindow& window) {
    WindowEvent event;
    while (window.waitEvent(event, 2000)) {
        if (event.kind != WindowEvent::Activate) {
            return event;
        }
    }
    return WindowEvent{};
}

TEST(SdlWindow, TranslatesKeysAndTheStylusAtTheWindowsScale) {
    useOffscreenVideo();
    SdlWindow window;
    ASSERT_TRUE(window.initialize());
    WindowConfig config;
    config.title = "test";
    config.scale = 2;
    ASSERT_TRUE(window.create(config));
    EXPECT_EQ(window.screenWidth(), 240);
    EXPECT_EQ(window.screenHeight(), 320);
    WindowEvent drained;
    while (window.waitEvent(drained, 0)) {
    }

    pushKey(SDL_KEYDOWN, SDLK_DOWN);
    pushKey(SDL_KEYUP, SDLK_F2);
    pushKey(SDL_KEYDOWN, SDLK_F5);  // not a phone key: dropped
    pushButton(SDL_MOUSEBUTTONDOWN, 21, 41);
    pushMotion(30, 50, SDL_BUTTON_LMASK);
    pushButton(SDL_MOUSEBUTTONUP, 31, 51);
    pushMotion(40, 60, 0);  // no button held: dropped
    pushKey(SDL_KEYUP, SDLK_ESCAPE);

    struct Expected {
        WindowEvent::Kind kind;
        int32_t key, x, y;
    } expected[] = {
        {WindowEvent::KeyDown, 40, 0, 0},    {WindowEvent::SoftKeyUp, 113, 0, 0},
        {WindowEvent::PointerDown, 0, 10, 20}, {WindowEvent::PointerMove, 0, 15, 25},
        {WindowEvent::PointerUp, 0, 15, 25},   {WindowEvent::HotKeyUp, 27, 0, 0},
    };
    for (const Expected& e : expected) {
        WindowEvent event = next(window);
        EXPECT_EQ(event.kind, e.kind);
        EXPECT_EQ(event.key, e.key);
        EXPECT_EQ(event.x, e.x);
        EXPECT_EQ(event.y, e.y);
    }

    // Another thread wakes the loop.
    std::thread other([&] { EXPECT_TRUE(window.wake()); });
    other.join();
    EXPECT_EQ(next(window).kind, WindowEvent::Wake);

    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(next(window).kind, WindowEvent::Close);

    // Presenting a frame (clipped to the screen) does not fail.
    std::vector<uint16_t> pixels(240 * 320, 0xF800);
    window.present(PixelView{pixels.data(), 240, 320, 240}, PixelRect{-5, -5, 500, 500}, 0, 0);
    window.destroy();
    EXPECT_FALSE(window.wake());
}

void pushText(const char* utf8) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
    SDL_PushEvent(&event);
}

TEST(SdlWindow, TypedTextArrivesAsCharactersWithCapitalsSignsAndPairs) {
    useOffscreenVideo();
    SdlWindow window;
    ASSERT_TRUE(window.initialize());
    WindowConfig config;
    config.title = "test";
    ASSERT_TRUE(window.create(config));
    WindowEvent drained;
    while (window.waitEvent(drained, 0)) {
    }
    // A key press still arrives as its key for the screens' navigation and shortcuts.
    pushKey(SDL_KEYDOWN, SDLK_f);
    pushText("F");
    pushText("riend@Example.org");
    pushText("\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80");  // e-acute, a CJK ideograph, an emoji
    pushKey(SDL_KEYDOWN, SDLK_LEFT);

    EXPECT_EQ(next(window).kind, WindowEvent::KeyDown);
    std::u16string typed;
    WindowEvent event;
    for (event = next(window); event.kind == WindowEvent::Char; event = next(window)) {
        typed.push_back(static_cast<char16_t>(event.key));
    }
    EXPECT_EQ(typed, u"Friend@Example.org\u00e9\u4e2d\U0001F600");
    EXPECT_EQ(event.kind, WindowEvent::KeyDown);
    EXPECT_EQ(event.key, 37);
    window.destroy();
}

TEST(SdlText, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        const char* utf8;
        std::u16string units;
    } cases[] = {
        {"a\xff" "b", u"a\uFFFDb"},            // a byte that starts nothing
        {"\xc3", u"\uFFFD"},                // cut short
        {"\xc0\xaf", u"\uFFFD"},            // an overlong form
        {"\xed\xa0\x80", u"\uFFFD"},        // a surrogate written out
        {"\xf4\x90\x80\x80", u"\uFFFD"},    // past U+10FFFF
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SdlWindow::textUnits(c.utf8), c.units) << c.utf8;
    }
}

TEST(SdlWindow, TheFrameRunsOverTheWindowWithTheFakeRoot) {
    useOffscreenVideo();
    SdlWindow window;
    ASSERT_TRUE(window.initialize());
    ManualClock clock;
    FakeFactory factory;
    AppConfig config;
    config.title = String(u"The Pellagrin");
    ReaderApp app(config, window, factory, clock);

    // Queued before the window exists; the loop takes them in order.
    SDL_Event focus;
    SDL_zero(focus);
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    pushKey(SDL_KEYDOWN, SDLK_u);
    pushKey(SDL_KEYUP, SDLK_u);
    pushKey(SDL_KEYDOWN, SDLK_F2);
    pushKey(SDL_KEYUP, SDLK_F2);  // the start bar's right key: "Close"
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);  // the close button: asks through "Close" too

    // The screens go with the frame: what they got is kept here. The second "Close" ends the run.
    std::vector<int32_t> keys, commands;
    int renders = 0;
    factory.setUpScreen = [&](FakeScreen& screen) {
        screen.onKey = [&](int32_t key) { keys.push_back(key); };
        screen.onRender = [&] { ++renders; };
        screen.onCommand = [&](int32_t command) {
            commands.push_back(command);
            if (commands.size() == 2) {
                app.requestExit();
            }
        };
    };
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(keys, (std::vector<int32_t>{'U'}));
    EXPECT_EQ(commands, (std::vector<int32_t>{2028, 2028}));
    EXPECT_GT(renders, 0);
}

}  // namespace
