#pragma once
// Just enough JSON for the stand-in server's control replies: objects, arrays, strings (with
// \u escapes written as UTF-8), numbers, true, false and null.
#include <string>
#include <utility>
#include <vector>

class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    // Throws std::runtime_error naming the offset of the first fault.
    static JsonValue parse(const std::string& text);

    Kind kind() const { return m_kind; }
    bool isNull() const { return m_kind == Kind::Null; }
    bool asBool() const { return m_bool; }
    double asNumber() const { return m_number; }
    const std::string& asString() const { return m_string; }
    const std::vector<JsonValue>& items() const { return m_items; }
    size_t size() const { return m_kind == Kind::Object ? m_members.size() : m_items.size(); }
    bool has(const std::string& key) const;

    // A missing member or index reads as null.
    const JsonValue& operator[](const std::string& key) const;
    const JsonValue& operator[](const char* key) const { return (*this)[std::string(key)]; }
    const JsonValue& operator[](size_t index) const;
    const JsonValue& operator[](int index) const { return (*this)[static_cast<size_t>(index)]; }

    // Object members in the order they were written.
    const std::vector<std::pair<std::string, JsonValue>>& members() const { return m_members; }

private:
    class Reader;

    Kind m_kind = Kind::Null;
    bool m_bool = false;
    double m_number = 0;
    std::string m_string;
    std::vector<JsonValue> m_items;
    std::vector<std::pair<std::string, JsonValue>> m_members;
};
