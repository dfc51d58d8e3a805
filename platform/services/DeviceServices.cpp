/*
 * Answers small questions about the device and hands links to the desktop, mostly by turning the
 * UTF-8 results of DeviceInfo and UrlOpener into the program's own strings and back. The platform
 * name and the e-mail address each have a separate function for the text rule, which works on its
 * arguments alone. The phone number is the one value kept between calls, and a lock guards it.
 */
#include "platform/services/DeviceServices.h"

#include "platform/core/Mutex.h"
#include "platform/core/ScopedLock.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Utf8.h"
#include "platform/os/DeviceInfo.h"
#include "platform/os/UrlOpener.h"

#include <ctime>

#ifndef TOLVANE_DEVICE_PROFILE
// Used as the default profile: type "PocketPC" with release 5.2 becomes "Win_PPC_2006".
#define TOLVANE_DEVICE_PROFILE "PocketPC 5.2"
#endif

namespace {

// The identity link is off in this build; no screen asks for it.
constexpr bool DeviceIdLinkEnabled = false;

// Allocated and never freed, so a worker still running while the process ends does not meet a
// destroyed lock.
Mutex& phoneNumberLock() {
    static Mutex* lock = new Mutex();
    return *lock;
}

// To be used only while phoneNumberLock() is held, since the reference gives direct access to the
// shared text.
String& keptPhoneNumber() {
    static String* number = new String();
    return *number;
}

}  // namespace

String jpegTypeName() { return String(u"jpeg"); }

String deviceFamilyName() { return String(u"wm"); }

// A type other than the two known ones adds nothing, and an unlisted release is spelled out: an
// unknown type with 6.1 gives "Win_6_1".
String platformNameFor(const String& platformType, int major, int minor) {
    StringBuffer name(u"Win");
    if (platformType.equals(u"PocketPC")) {
        name.append(u"_PPC");
    } else if (platformType.equals(u"SmartPhone")) {
        name.append(u"_Smart");
    }
    name.append(u'_');
    if (major == 4 && minor == 20) {
        name.append(u"2003");
    } else if (major == 4 && minor == 21) {
        name.append(u"2003_SE");
    } else if (major == 5 && minor == 1) {
        name.append(u"2005");
    } else if (major == 5 && minor == 2) {
        name.append(u"2006");
    } else {
        name.append(static_cast<int32_t>(major));
        name.append(u'_');
        name.append(static_cast<int32_t>(minor));
    }
    return name.toString();
}

String platformName() {
    DeviceProfile profile = DeviceInfo::deviceProfile(TOLVANE_DEVICE_PROFILE);
    return platformNameFor(fromUtf8(profile.platformType), profile.major, profile.minor);
}

String oemInfo() { return fromUtf8(DeviceInfo::oemText()); }

uint32_t tickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The sum is made in 64 bits and then cut to 32, so the count starts again after about 49.7
    // days. Unsigned subtraction of two readings still gives the right distance across one wrap.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

int timeZoneOffsetHours() { return DeviceInfo::timeZoneOffsetHours(); }

bool openUrl(const String& address) { return UrlOpener::open(toUtf8(address)); }

String extractEmailAddress(const std::vector<String>& candidates) {
    for (const String& text : candidates) {
        if (text.indexOf(u'@') < 0) {
            continue;
        }
        int open = text.indexOf(u'<');
        // Without "<" the whole text is taken as the address; "Desk <x@y>" gives "x@y", and so
        // does "Desk <x@y" with its end missing.
        if (open < 0) {
            return text;
        }
        String rest = text.substringFrom(open + 1);
        int close = rest.indexOf(u'>');
        return close < 0 ? rest : rest.left(close);
    }
    return String();
}

String ownEmailAddress() {
    std::string value = DeviceInfo::emailFromEnvironment();
    if (value.empty()) {
        return String();
    }
    return extractEmailAddress({fromUtf8(value)});
}

String phoneNumber() {
    // Two engine workers may build requests at once; the first to find the number keeps it.
    ScopedLock hold(phoneNumberLock());
    String& kept = keptPhoneNumber();
    // Only a number that was found is kept. While the result is empty, each call asks again.
    if (kept.isEmpty()) {
        kept = fromUtf8(DeviceInfo::configuredPhoneNumber());
    }
    // The returned String is made before the lock is released.
    return kept;
}

void openUrlWithDeviceIds(const String& address) {
    if (!DeviceIdLinkEnabled) {
        return;
    }
    openUrl(address);
}
