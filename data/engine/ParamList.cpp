/*
 * Keeps a vector ordered by key and finds entries by bisection, in writing and reading alike.
 * Insertion happens at the found place, so no sort is needed and a key occurs once.
 */
#include "data/engine/ParamList.h"

#include <algorithm>

namespace {

auto findKey(std::vector<std::pair<int32_t, String>>& entries, int32_t key) {
    return std::lower_bound(entries.begin(), entries.end(), key,
                            [](const std::pair<int32_t, String>& entry, int32_t k) { return entry.first < k; });
}

}  // namespace

void ParamList::put(int32_t key, const String& value) {
    auto at = findKey(m_entries, key);
    // The search lands on the first key not below the wanted one: with keys 1 and 4, key 3 lands
    // on 4, so equality must be tested too.
    if (at != m_entries.end() && at->first == key) {
        at->second = value;
    } else {
        m_entries.insert(at, {key, value});
    }
}

String ParamList::get(int32_t key, const String& fallback) const {
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                               [](const std::pair<int32_t, String>& entry, int32_t k) { return entry.first < k; });
    if (at != m_entries.end() && at->first == key) {
        return at->second;
    }
    return fallback;
}
