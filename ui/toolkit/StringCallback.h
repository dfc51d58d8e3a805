#pragma once
// A callback that calls a member function of an object it does not own with a text it keeps:
// the action of a link or button that stands for one item of a page.
#include "platform/core/Callback.h"
#include "platform/core/String.h"

template <class T>
class StringCallback final : public Callback {
public:
    using Method = void (T::*)(const String& value);

    StringCallback(T* target, Method method, const String& value)
        : m_target(target), m_method(method), m_value(value) {}

    // The method gets a copy, so it may replace or delete this callback while it runs.
    void invoke() override {
        const String value = m_value;
        (m_target->*m_method)(value);
    }

private:
    T* m_target;
    Method m_method;
    String m_value;
};
