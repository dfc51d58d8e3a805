#pragma once
// The program's one display device: every Surface is made on it. It owns the DisplayState, which
// is null when construction failed (the frame then ends the program at start-up).
#include <memory>

class DisplayState;

class Display {
public:
    Display();
    virtual ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool isOpen() const { return m_state != nullptr; }
    // Deletes the pixel rules, the system fonts and the state; the destructor calls it.
    void close();
    DisplayState* state() const { return m_state.get(); }

private:
    std::unique_ptr<DisplayState> m_state;
};
