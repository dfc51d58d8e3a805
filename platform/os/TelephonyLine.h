#pragma once
// The phone's telephony line: initialise the telephony instance under an application name,
// negotiate a version with line device 0, open it as owner for interactive voice and ask the
// line's general information record (serial number, subscriber number), then close and shut
// down. A desktop has no telephony, so the query always reports not available.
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
    // The whole exchange; false when any step fails (here: always).
    static bool generalInfo(const std::u16string& applicationName, LineGeneralInfo* info);
};
