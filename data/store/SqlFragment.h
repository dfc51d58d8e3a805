#pragma once
// A piece of SQL written into the program's source. Its constructor runs at compile time only,
// so no text that arrives at run time (from the server, a file or the user) can become one:
// outside values reach SQL through bindings alone.
#include <cstddef>

class SqlFragment {
public:
    constexpr SqlFragment() = default;
    template <std::size_t N>
    consteval SqlFragment(const char16_t (&text)[N]) : m_text(text) {}

    constexpr const char16_t* text() const { return m_text; }
    constexpr bool isEmpty() const { return m_text == nullptr || m_text[0] == 0; }

private:
    const char16_t* m_text = nullptr;
};
