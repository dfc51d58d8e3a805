#pragma once
// Small questions about the device and hand-offs to the desktop: the platform and device-family
// names sent with every request, the OEM text of the About screen, the time-zone offset of the
// account set-up, the user's own number and e-mail address, and opening links in the browser.
#include "platform/core/String.h"

#include <cstdint>
#include <vector>

String jpegTypeName();
String deviceFamilyName();

// "Win", "_PPC" for the type "PocketPC" or "_Smart" for "SmartPhone", "_", then the release:
// 4.20 "2003", 4.21 "2003_SE", 5.1 "2005", 5.2 "2006", else major "_" minor.
String platformNameFor(const String& platformType, int major, int minor);
// platformNameFor of the device profile (TOLVANE_DEVICE_PROFILE, else the build's default).
String platformName();

String oemInfo();
// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t tickCount();
int timeZoneOffsetHours();

// Opens an http or https address in the desktop's browser; false for any other address.
bool openUrl(const String& address);

// The first candidate holding "@": the part between the first "<" and the following ">" (or the
// end) when it holds "<", else the whole text; empty when no candidate holds "@".
String extractEmailAddress(const std::vector<String>& candidates);
// extractEmailAddress of the EMAIL variable; empty when there is none.
String ownEmailAddress();

// The user's own phone number (TOLVANE_PHONE_NUMBER), kept once found; empty when unknown.
String phoneNumber();

// Would open a "wap" link with the device's network identities appended; switched off in this
// build, so nothing is opened and nothing is loaded.
void openUrlWithDeviceIds(const String& address);
