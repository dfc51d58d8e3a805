#pragma once
// The window backend of tests and headless runs: no windowing system, a frame buffer the size of
// the screen that keeps every presented pixel, and a queue into which a test puts keys, taps,
// commands and activation. Steps a test adds run on the loop's thread each time the loop would
// otherwise wait, so a test drives the frame one step at a time without any other thread.
// Message boxes are answered from a script and their texts logged.
#include "platform/os/WindowBackend.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class HeadlessWindow : public WindowBackend {
public:
    struct MessageBoxRecord {
        std::u16string text;
        std::u16string title;
        uint32_t flags = 0;
        int32_t answer = 0;
    };

    HeadlessWindow(int32_t width = 240, int32_t height = 320);
    ~HeadlessWindow() override;

    bool initialize() override { return !m_failInitialize; }
    bool create(const WindowConfig& config) override;
    void destroy() override;
    bool exists() const override;
    int32_t screenWidth() const override;
    int32_t screenHeight() const override;
    bool waitEvent(WindowEvent& event, int32_t milliseconds) override;
    bool wake() override;
    void present(const PixelView& pixels, const PixelRect& area, int32_t atX, int32_t atY) override;
    void raise() override;
    bool answerMessageBox(const std::u16string& text, const std::u16string& title, uint32_t flags,
                          int32_t& answer) override;

    // Failure seams for the start-up tests.
    void failInitialize() { m_failInitialize = true; }
    void failCreate() { m_failCreate = true; }

    // Any thread: queue one event.
    void inject(const WindowEvent& event);
    void keyDown(int32_t key);
    void keyUp(int32_t key);
    // Down then up.
    void pressKey(int32_t key);
    // Types text as a keyboard does: a letter, digit or space comes as its key's press, the
    // character and the release; any other character (a pair's two units) as characters only.
    void typeText(const std::u16string& text);
    // The Back key: hot-key press and release.
    void pressBack();
    // 0 the left soft key, 1 the right.
    void pressSoftKey(int32_t which);
    void tap(int32_t x, int32_t y);
    void pointerDown(int32_t x, int32_t y);
    void pointerMove(int32_t x, int32_t y);
    void pointerUp(int32_t x, int32_t y);
    void command(int32_t id);
    void activate(bool active, bool byClick = false);
    void closeButton();
    void quit();
    // Changes the screen and tells the loop.
    void resizeScreen(int32_t width, int32_t height);

    // Runs on the loop's thread when the loop would wait; one step per wait, in order.
    void addStep(std::function<void()> step);
    // When the steps are used up and no event waits, the loop is told to quit (default on); off,
    // the loop really waits, for events from other threads.
    void setQuitWhenIdle(bool quit) { m_quitWhenIdle = quit; }
    // Called after every present, on the loop's thread.
    void setPresentHook(std::function<void()> hook) { m_presentHook = std::move(hook); }
    // Called when the window is raised, on the loop's thread.
    void setRaiseHook(std::function<void()> hook) { m_raiseHook = std::move(hook); }

    // The answers of the next message boxes, in order; without one a box gets its first button.
    void scriptAnswer(int32_t answer);
    const std::vector<MessageBoxRecord>& messageBoxes() const { return m_boxes; }

    // The screen as last presented.
    uint16_t pixel(int32_t x, int32_t y) const;
    const std::vector<uint16_t>& frame() const { return m_frame; }
    int32_t presentCount() const { return m_presents; }
    PixelRect lastPresentArea() const { return m_lastArea; }
    int32_t raiseCount() const { return m_raises; }
    int32_t createCount() const { return m_creates; }
    const WindowConfig& config() const { return m_config; }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<WindowEvent> m_events;  // guarded by m_mutex
    bool m_woken = false;              // guarded by m_mutex
    bool m_exists = false;             // guarded by m_mutex
    int32_t m_width;                   // guarded by m_mutex
    int32_t m_height;                  // guarded by m_mutex

    std::deque<std::function<void()>> m_steps;
    bool m_quitWhenIdle = true;
    bool m_quitSent = false;
    bool m_failInitialize = false;
    bool m_failCreate = false;
    std::function<void()> m_presentHook;
    std::function<void()> m_raiseHook;
    std::deque<int32_t> m_answers;
    std::vector<MessageBoxRecord> m_boxes;
    std::vector<uint16_t> m_frame;
    int32_t m_presents = 0;
    PixelRect m_lastArea;
    int32_t m_raises = 0;
    int32_t m_creates = 0;
    WindowConfig m_config;
};
