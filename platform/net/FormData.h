#pragma once
// The body of a form POST: "&name=value" pairs one after another, so a body that holds anything
// begins with "&". Requests build it field by field and may save and restore it between pages.
#include <cstdint>
#include <memory>

#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"

class FormData {
public:
    FormData();
    virtual ~FormData();
    FormData(const FormData& other);
    FormData& operator=(const FormData& other);

    // Appends "&", the name as it is, "=", then the value, URL-encoded as UTF-8 when encode is
    // set (numbers and texts the caller already encoded go in unchanged).
    void add(const char16_t* name, const String& value, bool encode);

    // The value written as a whole number without decimals (2.0 gives "2").
    void addNumber(const char16_t* name, double value);

    // A run of pairs the caller built, each already beginning with "&".
    void appendRaw(const String& text);

    // The body as UTF-8 bytes, zero-terminated, in out; the count up to the first zero byte.
    // An empty body gives 0 and leaves out untouched.
    int getBytes(std::unique_ptr<std::uint8_t[]>& out) const;

    // The body as written so far, for logs that must leave out its values and for tests.
    const StringBuffer& body() const { return m_body; }
    void clear() { m_body.clear(); }

private:
    StringBuffer m_body;
};
