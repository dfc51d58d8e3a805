// The modem answers the identity query with whatever it likes, up to the 100 bytes of the reply
// buffer: reading any answer must not fault, and the identifier taken from it is bounded, holds no
// separator and comes from the answer itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "phonid/PhonidRules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 100) {
        return 0;
    }
    const char* reply = reinterpret_cast<const char*>(data);
    std::u16string nai = PhonidRules::naiFromSerialReply(reply, size);
    std::string_view text(reply, size);
    text = text.substr(0, text.find('\0'));
    if (nai.size() > PhonidRules::MaxNaiCharacters) {
        std::abort();
    }
    if (!nai.empty() && text.find("ERROR") != std::string_view::npos) {
        std::abort();
    }
    std::string narrow;
    for (char16_t c : nai) {
        if (c > 0xFF || c == u'\r' || c == u':' || c == u',') {
            std::abort();
        }
        narrow += static_cast<char>(c);
    }
    if (text.find(narrow) == std::string_view::npos) {
        std::abort();
    }
    // The radio's answer is narrow text of the host's code page.
    std::u16string wide = PhonidRules::fromAnsi(reply, size);
    if (wide.size() > size) {
        std::abort();
    }
    return 0;
}
