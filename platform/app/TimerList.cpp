/*
 * Keeps one-shot callbacks unsorted with absolute due ticks, and owns them from add until they
 * have run or are cleared. runDue works on a list moved aside, so a callback may add timers
 * safely; those wait for the next runDue even if already due. Nothing here locks.
 */
#include "platform/app/TimerList.h"

#include "platform/core/Callback.h"

#include <cstddef>
#include <memory>
#include <utility>

TimerList::TimerList() { m_entries.reserve(4); }

TimerList::~TimerList() { clear(); }

void TimerList::add(uint64_t dueTick, Callback* callback) {
    if (callback != nullptr) {
        m_entries.push_back(Entry{dueTick, callback});
    }
}

int TimerList::runDue(uint64_t now) {
    std::vector<Entry> old;
    old.swap(m_entries);
    m_entries.reserve(4);
    // Should a callback throw, the entries not yet looked at go back on the list.
    std::size_t next = 0;
    struct Restore {
        std::vector<Entry>& old;
        std::size_t& next;
        std::vector<Entry>& list;
        ~Restore() {
            for (; next < old.size(); ++next) {
                list.push_back(old[next]);
            }
        }
    } restore{old, next, m_entries};
    int ran = 0;
    while (next < old.size()) {
        // The index moves on before the callback runs, so one that throws is deleted and not put
        // back.
        Entry entry = old[next++];
        if (entry.due <= now) {
            std::unique_ptr<Callback> owned(entry.callback);
            owned->invoke();
            ++ran;
        } else {
            m_entries.push_back(entry);
        }
    }
    return ran;
}

bool TimerList::earliest(uint64_t& dueTick) const {
    if (m_entries.empty()) {
        return false;
    }
    uint64_t smallest = m_entries.front().due;
    for (const Entry& entry : m_entries) {
        if (entry.due < smallest) {
            smallest = entry.due;
        }
    }
    dueTick = smallest;
    return true;
}

void TimerList::clear() {
    // Emptied before the deletes, so a callback's destructor that adds a timer can't disturb the
    // loop.
    std::vector<Entry> old;
    old.swap(m_entries);
    for (Entry& entry : old) {
        delete entry.callback;
    }
}
