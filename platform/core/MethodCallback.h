#pragma once
// The callback built on the spot by the frame (the timer run, the deferred repaint), the forms and
// the tab bar: `new MethodCallback(this, &ReaderApp::doDeferredRepaint)`. Like MemberCallback it
// calls a member function of an object it does not own, with copies of any values it carries.
#include "platform/core/Callback.h"

#include <tuple>
#include <type_traits>
#include <utility>

template <class T, class... Args>
class MethodCallback final : public Callback {
public:
    using Method = void (T::*)(Args...);

    MethodCallback(T* target, Method method, std::decay_t<Args>... values)
        : m_target(target), m_method(method), m_values(std::move(values)...) {}

    void invoke() override {
        std::apply([this](auto&... values) { (m_target->*m_method)(values...); }, m_values);
    }

private:
    T* m_target;
    Method m_method;
    std::tuple<std::decay_t<Args>...> m_values;
};
