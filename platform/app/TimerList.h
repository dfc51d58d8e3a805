#pragma once
// The UI thread's one-shot timers: entries {due tick, callback} in the order they were added. A
// run takes the whole list first, so a callback may add timers, which wait for a later run. The
// list owns its callbacks: each is deleted right after its one run, and those still waiting when
// the list goes away are deleted without running. UI thread only.
#include <cstdint>
#include <vector>

class Callback;

class TimerList {
public:
    TimerList();
    ~TimerList();
    TimerList(const TimerList&) = delete;
    TimerList& operator=(const TimerList&) = delete;

    // Takes the callback; a null one is ignored.
    void add(uint64_t dueTick, Callback* callback);
    // Runs every entry due at now, in order; returns how many ran.
    int runDue(uint64_t now);
    // The smallest due tick; false when the list is empty.
    bool earliest(uint64_t& dueTick) const;
    int count() const { return static_cast<int>(m_entries.size()); }
    // Deletes every waiting callback without running it.
    void clear();

private:
    struct Entry {
        uint64_t due;
        Callback* callback;
    };
    std::vector<Entry> m_entries;
};
