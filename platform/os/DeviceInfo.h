#pragma once
// What the phone's system calls told the device services, answered from the Linux host: the time
// zone, the OEM description, the user's own e-mail address and phone number, and the device
// profile (platform type and version) that the server is told about.
#include <string>

struct DeviceProfile {
    std::string platformType;  // "PocketPC", "SmartPhone" or another text
    int major = 0;
    int minor = 0;
};

class DeviceInfo {
public:
    // Hours east of UTC of the standard (non-daylight) time of the local zone (TZ), truncated
    // toward zero: "EST5EDT" gives -5, "<+0530>-5:30" gives 5.
    static int timeZoneOffsetHours();

    // "<sysname> <release> <machine>" from uname, at most 128 characters.
    static std::string oemText();

    // The EMAIL variable (may hold "Name <address>"); empty when unset.
    static std::string emailFromEnvironment();

    // TOLVANE_PHONE_NUMBER; empty when unset (there is no telephony here).
    static std::string configuredPhoneNumber();

    // TOLVANE_DEVICE_PROFILE when set, else the build's default profile; parsed by parseProfile.
    static DeviceProfile deviceProfile(const std::string& buildDefault);

    // "<type> <major>.<minor>", e.g. "PocketPC 5.2"; a text that does not parse gives type only
    // and version 0.0.
    static DeviceProfile parseProfile(const std::string& text);
};
