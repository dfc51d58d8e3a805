#pragma once
// Events known by name, through which a library and a system service signal each other (start and
// stop of a sensor service). Here no such service runs in another process, so the names are
// shared within this process only; the events are auto-reset.
#include <string>
#include <utility>

class NamedEvent {
public:
    // Creates the event, or opens it when one of that name exists; nullptr only when out of memory.
    static NamedEvent* create(const std::u16string& name);
    // Drops this handle; the event goes away with its last handle. True when it was a handle.
    static bool close(NamedEvent* event);

    bool set();
    // Waits up to milliseconds (negative: without limit); true when set, which resets it.
    bool wait(int milliseconds);

    const std::u16string& name() const { return m_name; }

private:
    explicit NamedEvent(std::u16string name) : m_name(std::move(name)) {}
    ~NamedEvent() = default;

    std::u16string m_name;
    int m_handles = 0;
    bool m_signalled = false;
};
