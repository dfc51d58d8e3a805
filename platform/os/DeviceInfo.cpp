/*
 * Answers from the C library, uname and environment variables, keeping no state of its own. An
 * unset variable or a failed uname becomes an empty string, not an error. For the profile, the
 * environment goes before the build default, and parseProfile splits the chosen text.
 */
#include "platform/os/DeviceInfo.h"

#include <cstdlib>
#include <ctime>
#include <sys/utsname.h>

int DeviceInfo::timeZoneOffsetHours() {
    tzset();
    // timezone is seconds west of UTC of the standard time, like the phone's bias.
    long west = timezone;
    // 18000 seconds west gives -5; -19800 gives 5, the half hour being dropped.
    return static_cast<int>(-west / 3600);
}

std::string DeviceInfo::oemText() {
    struct utsname names;
    if (uname(&names) != 0) {
        return std::string();
    }
    std::string text = std::string(names.sysname) + " " + names.release + " " + names.machine;
    if (text.size() > 128) {
        text.resize(128);
    }
    return text;
}

std::string DeviceInfo::emailFromEnvironment() {
    const char* value = std::getenv("EMAIL");
    return value != nullptr ? value : "";
}

std::string DeviceInfo::configuredPhoneNumber() {
    const char* value = std::getenv("TOLVANE_PHONE_NUMBER");
    return value != nullptr ? value : "";
}

DeviceProfile DeviceInfo::deviceProfile(const std::string& buildDefault) {
    const char* value = std::getenv("TOLVANE_DEVICE_PROFILE");
    // A variable that is set but empty counts as unset.
    return parseProfile(value != nullptr && value[0] != '\0' ? std::string(value) : buildDefault);
}

DeviceProfile DeviceInfo::parseProfile(const std::string& text) {
    DeviceProfile profile;
    // Splitting at the last space lets the type itself hold spaces.
    std::string::size_type space = text.rfind(' ');
    profile.platformType = text.substr(0, space);
    if (space == std::string::npos) {
        return profile;
    }
    std::string version = text.substr(space + 1);
    std::string::size_type dot = version.find('.');
    auto number = [](const std::string& digits, int& out) {
        // Six digits at most keep atoi within int; a second dot, as in "5.2.1", is refused here.
        if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        out = std::atoi(digits.c_str());
        return true;
    };
    int major = 0;
    int minor = 0;
    if (dot == std::string::npos || !number(version.substr(0, dot), major) || !number(version.substr(dot + 1), minor)) {
        // The rejected version stays in the type: "PocketPC 5" is kept whole, with 0.0.
        profile.platformType = text;
        return profile;
    }
    profile.major = major;
    profile.minor = minor;
    return profile;
}
