#pragma once
// The phone's telephony line: initialise the telephony instance under an application name,
// negotiate a version with line device 0, open it as owner for interactive voice and ask the
// line's general information record (serial number, subscriber number), then close and shut
// down. A desktop has no telephony, so the Linux layer's own operations report not available; a
// stand-in line (a test's) can take their place.
#include <cstdint>
#include <string>
#include <vector>

struct LineGeneralInfo {
    std::vector<uint8_t> record;  // the whole record; sizes and offsets below are in bytes into it
    uint32_t serialNumberSize = 0;
    uint32_t serialNumberOffset = 0;
    uint32_t subscriberNumberSize = 0;
    uint32_t subscriberNumberOffset = 0;
};

class TelephonyLine {
public:
    // The telephony layer's operations, with the meaning of the call below.
    class Operations {
    public:
        virtual ~Operations() = default;
        virtual bool generalInfo(const std::u16string& applicationName, LineGeneralInfo* info) = 0;
    };

    // Makes operations the telephony layer until the next call; nullptr puts back the Linux
    // layer's. The caller keeps them alive while they are in use.
    static void use(Operations* operations);

    // The whole exchange; false when any step fails (info then holds nothing).
    static bool generalInfo(const std::u16string& applicationName, LineGeneralInfo* info);
};
