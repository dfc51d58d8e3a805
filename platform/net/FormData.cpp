#include "platform/net/FormData.h"

#include <cstring>
#include <string>

#include "platform/core/Utf8.h"

FormData::FormData() : m_body(64) {}

FormData::~FormData() = default;

FormData::FormData(const FormData& other) : m_body(other.m_body) {}

FormData& FormData::operator=(const FormData& other) {
    if (this != &other) {
        m_body.set(other.m_body);
    }
    return *this;
}

void FormData::add(const char16_t* name, const String& value, bool encode) {
    m_body.append(u'&');
    m_body.append(name);
    m_body.append(u'=');
    if (encode) {
        m_body.appendUrlEncoded(value);
    } else {
        m_body.append(value);
    }
}

void FormData::addNumber(const char16_t* name, double value) {
    StringBuffer digits(32);
    digits.append(value);
    add(name, digits.toString(), false);
}

void FormData::appendRaw(const String& text) {
    m_body.append(text);
}

int FormData::getBytes(std::unique_ptr<std::uint8_t[]>& out) const {
    if (m_body.length() == 0) {
        return 0;
    }
    // UTF-8 rather than a cut to the low byte: the same bytes for the ASCII that encoded values
    // are, and no silent corruption of a value that went in unencoded.
    std::string bytes = toUtf8(m_body.toString());
    std::size_t length = std::strlen(bytes.c_str());
    out = std::make_unique<std::uint8_t[]>(bytes.size() + 1);
    std::memcpy(out.get(), bytes.c_str(), bytes.size() + 1);
    return static_cast<int>(length);
}
