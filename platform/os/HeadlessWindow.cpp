/*
 * Simulates a window in memory: input enters a queue, output lands in an array of 16-bit pixels,
 * and the loop under test runs between the two. The input helpers build events and pass them to
 * inject, which appends them under the mutex, and waitEvent hands them out in the same order. With
 * nothing queued, waitEvent runs the next test step; once the steps are used up it reports a quit
 * or really blocks. The mutex guards the queue, the wake flag, the window's existence and the
 * screen size, whereas steps, hooks and scripted answers are used without it.
 */
#include "platform/os/HeadlessWindow.h"

#include <chrono>
#include <utility>

HeadlessWindow::HeadlessWindow(int32_t width, int32_t height) : m_width(width), m_height(height) {}

HeadlessWindow::~HeadlessWindow() = default;

// A forced failure returns before anything changes, so createCount counts successful creations
// only. Each success restarts the frame as zeroes at the current screen size.
bool HeadlessWindow::create(const WindowConfig& config) {
    if (m_failCreate) {
        return false;
    }
    std::lock_guard<std::mutex> hold(m_mutex);
    m_config = config;
    m_exists = true;
    ++m_creates;
    m_frame.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), 0);
    return true;
}

// Only the flag changes: the frame and the queued events stay readable, while wake refuses from
// here on.
void HeadlessWindow::destroy() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_exists = false;
}

bool HeadlessWindow::exists() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_exists;
}

int32_t HeadlessWindow::screenWidth() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_width;
}

int32_t HeadlessWindow::screenHeight() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_height;
}

// Tries the sources in a fixed order: queued events, a pending wake, one test step, the idle quit,
// then a real wait. A wait of 0 ends after the first two, so polling never uses up a step; a
// negative wait has no time limit.
bool HeadlessWindow::waitEvent(WindowEvent& event, int32_t milliseconds) {
    // The caller must hold m_mutex. Queued events go before a wake, and since the wake is a flag,
    // several wake calls before the next wait arrive as one Wake event.
    auto take = [&]() {
        if (!m_events.empty()) {
            event = m_events.front();
            m_events.pop_front();
            return true;
        }
        if (m_woken) {
            m_woken = false;
            event = WindowEvent{};
            event.kind = WindowEvent::Wake;
            return true;
        }
        return false;
    };
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (take()) {
            return true;
        }
    }
    if (milliseconds == 0) {
        return false;
    }
    // The loop has nothing else to do: this is where a test's next step runs.
    if (!m_steps.empty()) {
        // The step is taken off the queue before it runs, so it may add further steps itself. It
        // runs without the mutex because inject, wake and resizeScreen lock it, and std::mutex
        // cannot be locked twice by one thread.
        std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
        std::lock_guard<std::mutex> hold(m_mutex);
        if (take()) {
            return true;
        }
        // A step that queued nothing ends the wait with false, even for a negative timeout, so the
        // loop must ask again to reach the next step.
        return false;
    }
    std::unique_lock<std::mutex> hold(m_mutex);
    if (m_quitWhenIdle) {
        if (take()) {
            return true;
        }
        // Quit once; should the loop ask again, answer as an empty wait would.
        if (m_quitSent) {
            return false;
        }
        m_quitSent = true;
        event = WindowEvent{};
        event.kind = WindowEvent::Quit;
        return true;
    }
    // The condition is tested under the lock before sleeping and after each wake-up, so an event
    // injected just before the wait is not missed and a spurious wake-up does not end it.
    auto ready = [&] { return !m_events.empty() || m_woken; };
    if (milliseconds < 0) {
        m_condition.wait(hold, ready);
    } else if (!m_condition.wait_for(hold, std::chrono::milliseconds(milliseconds), ready)) {
        return false;
    }
    return take();
}

bool HeadlessWindow::wake() {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_exists) {
        return false;
    }
    m_woken = true;
    m_condition.notify_all();
    return true;
}

void HeadlessWindow::present(const PixelView& pixels, const PixelRect& area, int32_t atX, int32_t atY) {
    int32_t width = screenWidth();
    int32_t height = screenHeight();
    // resizeScreen leaves the frame alone; a changed pixel count is picked up here and the frame
    // starts again from zeroes.
    if (m_frame.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        m_frame.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
    // The area is in the source's pixels and atX, atY shift it onto the screen: with area.left 10
    // and atX 5, source column 10 lands in screen column 15. Pixels outside the source or the
    // screen are skipped, not moved.
    for (int32_t y = area.top; y < area.bottom && y < pixels.height; ++y) {
        int32_t screenY = y + atY;
        if (y < 0 || screenY < 0 || screenY >= height) {
            continue;
        }
        for (int32_t x = area.left; x < area.right && x < pixels.width; ++x) {
            int32_t screenX = x + atX;
            if (x < 0 || screenX < 0 || screenX >= width) {
                continue;
            }
            m_frame[static_cast<size_t>(screenY) * static_cast<size_t>(width) + static_cast<size_t>(screenX)] =
                pixels.bits[static_cast<size_t>(y) * static_cast<size_t>(pixels.stride) + static_cast<size_t>(x)];
        }
    }
    ++m_presents;
    // Records the area in screen coordinates as it was asked for, without the clipping applied
    // above.
    m_lastArea = PixelRect{area.left + atX, area.top + atY, area.right + atX, area.bottom + atY};
    if (m_presentHook) {
        m_presentHook();
    }
}

void HeadlessWindow::raise() {
    ++m_raises;
    if (m_raiseHook) {
        m_raiseHook();
    }
}

bool HeadlessWindow::answerMessageBox(const std::u16string& text, const std::u16string& title,
                                      uint32_t flags, int32_t& answer) {
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    } else {
        // The first button of the box: OK, or Yes for the boxes that ask.
        uint32_t buttons = flags & 0xF;
        // The low four bits of the flags select the button set: flags 0x24 give 4, so the answer
        // is 6. Scripted answers are not checked against the buttons.
        answer = (buttons == 3 || buttons == 4) ? 6 : 1;
    }
    m_boxes.push_back(MessageBoxRecord{text, title, flags, answer});
    return true;
}

void HeadlessWindow::inject(const WindowEvent& event) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_events.push_back(event);
    m_condition.notify_all();
}

namespace {

WindowEvent eventOf(WindowEvent::Kind kind, int32_t key = 0, int32_t x = 0, int32_t y = 0) {
    WindowEvent event;
    event.kind = kind;
    event.key = key;
    event.x = x;
    event.y = y;
    return event;
}

}  // namespace

void HeadlessWindow::keyDown(int32_t key) { inject(eventOf(WindowEvent::KeyDown, key)); }
void HeadlessWindow::keyUp(int32_t key) { inject(eventOf(WindowEvent::KeyUp, key)); }

void HeadlessWindow::pressKey(int32_t key) {
    keyDown(key);
    keyUp(key);
}

void HeadlessWindow::typeText(const std::u16string& text) {
    for (char16_t unit : text) {
        int32_t key = 0;
        if ((unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z')) {
            // Both cases give the capital's code as the key: 'b' is 98 - 97 + 65 = 66, the same as
            // 'B'. The Char event still carries the unit as typed.
            key = unit >= u'a' ? unit - u'a' + 'A' : unit;
        } else if ((unit >= u'0' && unit <= u'9') || unit == u' ') {
            key = unit;
        }
        if (key != 0) {
            keyDown(key);
        }
        inject(eventOf(WindowEvent::Char, unit));
        if (key != 0) {
            keyUp(key);
        }
    }
}

void HeadlessWindow::pressBack() {
    inject(eventOf(WindowEvent::HotKeyDown, 27));
    inject(eventOf(WindowEvent::HotKeyUp, 27));
}

void HeadlessWindow::pressSoftKey(int32_t which) {
    inject(eventOf(WindowEvent::SoftKeyDown, which == 0 ? 112 : 113));
    inject(eventOf(WindowEvent::SoftKeyUp, which == 0 ? 112 : 113));
}

void HeadlessWindow::tap(int32_t x, int32_t y) {
    pointerDown(x, y);
    pointerUp(x, y);
}

void HeadlessWindow::pointerDown(int32_t x, int32_t y) { inject(eventOf(WindowEvent::PointerDown, 0, x, y)); }
void HeadlessWindow::pointerMove(int32_t x, int32_t y) { inject(eventOf(WindowEvent::PointerMove, 0, x, y)); }
void HeadlessWindow::pointerUp(int32_t x, int32_t y) { inject(eventOf(WindowEvent::PointerUp, 0, x, y)); }
void HeadlessWindow::command(int32_t id) { inject(eventOf(WindowEvent::Command, id)); }

void HeadlessWindow::activate(bool active, bool byClick) {
    WindowEvent event = eventOf(WindowEvent::Activate);
    event.flag = active ? 1 : 0;
    event.byClick = byClick;
    inject(event);
}

void HeadlessWindow::closeButton() { inject(eventOf(WindowEvent::Close)); }
void HeadlessWindow::quit() { inject(eventOf(WindowEvent::Quit)); }

void HeadlessWindow::resizeScreen(int32_t width, int32_t height) {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_width = width;
        m_height = height;
    }
    // The lock is released first because inject takes it again. The size is already stored by
    // then, so a loop handling this event reads the new dimensions.
    WindowEvent event = eventOf(WindowEvent::ScreenChanged);
    event.width = width;
    event.height = height;
    inject(event);
}

void HeadlessWindow::addStep(std::function<void()> step) { m_steps.push_back(std::move(step)); }

void HeadlessWindow::scriptAnswer(int32_t answer) { m_answers.push_back(answer); }

uint16_t HeadlessWindow::pixel(int32_t x, int32_t y) const {
    int32_t width = screenWidth();
    size_t index = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    // A position outside the frame, or any position before the first create or present, reads as
    // 0. The index is used only after this check, so a negative coordinate does no harm.
    if (x < 0 || y < 0 || x >= width || index >= m_frame.size()) {
        return 0;
    }
    return m_frame[index];
}
