#pragma once
// The named values a result event carries (kind 2): texts under small integer keys, kept sorted
// by key. Copies are deep, so an event handed to the UI thread shares nothing with its sender.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/core/String.h"

class ParamList {
public:
    ParamList() = default;

    // Replaces the value of an equal key, else inserts at the key's sorted place.
    void put(int32_t key, const String& value);
    // The key's value, or the default when the key is absent.
    String get(int32_t key, const String& fallback = String()) const;
    int count() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }

private:
    std::vector<std::pair<int32_t, String>> m_entries;
};
