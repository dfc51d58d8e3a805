#pragma once
// Callbacks that count their runs and their deletion, for the form tests.
#include <functional>

#include "platform/core/Callback.h"

struct CallbackCounts {
    int runs = 0;
    int deaths = 0;
};

class CountingCallback final : public Callback {
public:
    explicit CountingCallback(CallbackCounts& counts, std::function<void()> action = {})
        : m_counts(counts), m_action(std::move(action)) {}
    ~CountingCallback() override { ++m_counts.deaths; }
    void invoke() override {
        ++m_counts.runs;
        if (m_action) m_action();
    }

private:
    CallbackCounts& m_counts;
    std::function<void()> m_action;
};
