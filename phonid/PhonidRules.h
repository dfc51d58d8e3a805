#pragma once
// The rules the identity library applies to what the platform answers: which handset family an OEM
// text names, how a modem's or the provisioning processor's reply yields the identifier, how a MEID
// is written, how the motion sensor's orientation maps to a display rotation, and the buffer rule
// every getter keeps. Pure functions, so each can be checked without a handset.
#include "platform/os/DisplayOrientation.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class PhonidRules {
public:
    // How the identifier is read on a handset family.
    enum Family { SerialPort = 0, Provisioning = 1, Stellib = 2, UrilStellib = 3, Radio = 9 };

    // Tested in this order by substring: "Moto"; "Palm" or "Treo"; "SPH-i325"; "SPH-i350"; else Radio.
    static Family deviceFamily(const std::u16string& oemText);

    // The modem's answer to the identifier query (size bytes, not zero-terminated): empty when it
    // holds "ERROR"; otherwise the third piece after splitting at carriage return, ':' and ','
    // (runs of separators make no empty pieces), or empty when there is none.
    static std::u16string naiFromSerialReply(const char* reply, std::size_t size);

    // The characters after the first value=" up to the next quotation mark followed by "/>".
    static std::u16string naiFromProvisioningReply(const std::u16string& reply);

    // "%06x" of the high word then "%08x" of the low word.
    static std::u16string meidText(uint32_t high, uint32_t low);

    // Narrow text of at most maxBytes, up to its first zero, from the host's code page (UTF-8;
    // a byte that is not part of a valid sequence stands for itself).
    static std::u16string fromAnsi(const char* text, std::size_t maxBytes);

    // Sensor orientation 0 → 90 degrees, 1 → 270, 2 → 0, 3 → 180; nothing for any other value.
    static std::optional<DisplayOrientation::Angle> sensorAngle(uint16_t orientation);

    // The getters' rule: the text and its terminating zero are copied only when they fit length
    // characters; true when copied.
    static bool copyIfFits(const std::u16string& text, char16_t* buffer, int length);

    // Identifiers are kept in 256 characters, so at most 255 plus the terminating zero.
    static constexpr std::size_t MaxNaiCharacters = 255;
};
