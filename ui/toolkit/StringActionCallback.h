#pragma once
// A callback that calls a plain function with an object it does not own and a text it keeps;
// the check lists make one per item as the item's link action.
#include "platform/core/Callback.h"
#include "platform/core/String.h"

template <class T>
class StringActionCallback final : public Callback {
public:
    using Action = void (*)(T& target, const String& value);

    StringActionCallback(T* target, Action action, const String& value)
        : m_target(target), m_action(action), m_value(value) {}

    // The function gets a copy, so it may replace or delete this callback while it runs.
    void invoke() override {
        const String value = m_value;
        m_action(*m_target, value);
    }

private:
    T* m_target;
    Action m_action;
    String m_value;
};
