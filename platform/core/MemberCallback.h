#pragma once
// The callback the screens, the root controller and the engine's event delivery post: it calls a
// member function of a bound object, optionally with copies of the values it was made with (an
// int, a String). It does not own the target; the target must outlive the callback's run.
#include "platform/core/Callback.h"

#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

class MemberCallback : public Callback {
public:
    // A new callback that calls (target->*method)(values...), or null when memory runs out.
    // The values are copied now and handed to the method at each run.
    template <class T, class... Args, class... Values>
    static MemberCallback* create(T* target, void (T::*method)(Args...), Values&&... values);

protected:
    MemberCallback() = default;

private:
    template <class T, class... Args>
    class Bound;
};

template <class T, class... Args>
class MemberCallback::Bound final : public MemberCallback {
public:
    using Method = void (T::*)(Args...);

    template <class... Values>
    Bound(T* target, Method method, Values&&... values)
        : m_target(target), m_method(method), m_values(std::forward<Values>(values)...) {}

    void invoke() override {
        std::apply([this](auto&... values) { (m_target->*m_method)(values...); }, m_values);
    }

private:
    T* m_target;
    Method m_method;
    std::tuple<std::decay_t<Args>...> m_values;
};

template <class T, class... Args, class... Values>
MemberCallback* MemberCallback::create(T* target, void (T::*method)(Args...), Values&&... values) {
    static_assert(sizeof...(Args) == sizeof...(Values), "one value for each argument of the method");
    return new (std::nothrow) Bound<T, Args...>(target, method, std::forward<Values>(values)...);
}
