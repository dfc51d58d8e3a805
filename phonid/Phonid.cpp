#include "phonid/Phonid.h"

#include "phonid/NaiDiscovery.h"
#include "phonid/PhonidRules.h"
#include "phonid/PhonidState.h"
#include "phonid/SensorRotation.h"
#include "phonid/StellibBlocks.h"
#include "platform/os/DisplayOrientation.h"
#include "platform/os/HandsetRegistry.h"
#include "platform/os/OemInfo.h"
#include "platform/os/RadioInterface.h"
#include "platform/os/TelephonyLine.h"
#include "platform/os/VendorLibrary.h"

#include <cstring>

namespace {

const char16_t PhoneInfoKey[] = u"Software\\HTC\\PhoneInfo";
const char16_t SensorKey[] = u"Software\\HTC\\HTCSensor\\GSensor";
constexpr std::size_t LocalCharacters = 256;

enum class LineNumber { Serial, Subscriber };

// The serial or subscriber number from the line's general information record; empty when the
// line cannot be asked or the record does not hold the number whole: its size and offset must lie
// inside the record, cover whole characters, and the text up to its zero must fit the local text.
// A cut or half-read number would pass for the handset's own.
std::u16string lineNumber(LineNumber which) {
    LineGeneralInfo info;
    if (!TelephonyLine::generalInfo(u"Bootstrap", &info)) {
        return std::u16string();
    }
    bool serial = which == LineNumber::Serial;
    uint64_t size = serial ? info.serialNumberSize : info.subscriberNumberSize;
    uint64_t offset = serial ? info.serialNumberOffset : info.subscriberNumberOffset;
    if (offset + size > info.record.size() || size % sizeof(char16_t) != 0) {
        return std::u16string();
    }
    std::u16string text;
    for (uint64_t at = offset; at < offset + size; at += sizeof(char16_t)) {
        char16_t unit;
        std::memcpy(&unit, info.record.data() + at, sizeof unit);
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    if (text.size() > LocalCharacters - 1) {
        return std::u16string();
    }
    // A serial number stays only when its bytes, terminating zero included, are what the record says.
    if (serial && (text.size() + 1) * sizeof(char16_t) != size) {
        return std::u16string();
    }
    return text;
}

void clear(char16_t* buffer, int length) {
    if (buffer != nullptr && length > 0) {
        std::memset(buffer, 0, static_cast<std::size_t>(length) * sizeof(char16_t));
    }
}

// The rotation service's events and registry watch, let go; the result is the watch's close.
int releaseService(PhonidState& state) {
    if (state.startEvent != nullptr) {
        NamedEvent::close(state.startEvent);
        state.startEvent = nullptr;
    }
    if (state.stopEvent != nullptr) {
        NamedEvent::close(state.stopEvent);
        state.stopEvent = nullptr;
    }
    int result = 0;
    if (state.registryWatch != 0) {
        result = HandsetRegistry::closeWatch(state.registryWatch);
        state.registryWatch = 0;
    }
    return result;
}

}  // namespace

CPhonid& CPhonid::operator=(const CPhonid&) { return *this; }

extern "C" {

int CleanupHelperDLL() {
    PhonidState& state = PhonidState::instance();
    if (state.stopEvent != nullptr) {
        state.stopEvent->set();
    }
    return releaseService(state);
}

int GetDeviceID(char16_t* buffer, int length) {
    clear(buffer, length);
    if (buffer == nullptr || length <= 0) {
        return 0;
    }
    return OemInfo::query(buffer, static_cast<uint32_t>(length));
}

void GetESN(char16_t* buffer, int length) {
    std::u16string text;
    HandsetRegistry::queryString(PhoneInfoKey, u"MEID", &text, LocalCharacters * sizeof(char16_t));
    if (text.empty()) {
        text = lineNumber(LineNumber::Serial);
    }
    PhonidRules::copyIfFits(text, buffer, length);
}

void GetIMSI(char16_t* buffer, int length) {
    PhonidRules::copyIfFits(lineNumber(LineNumber::Subscriber), buffer, length);
}

void GetMEID(char16_t* buffer, int length) {
    void* library = VendorLibrary::load("StellibCDMA.dll");
    auto getMeid = reinterpret_cast<StelGetMeidFunction>(VendorLibrary::entryPoint(library, "STelCFGGetMEID"));
    if (getMeid == nullptr) {
        return;
    }
    // A failed call leaves no words worth writing out.
    StelMeid meid = {0, 0};
    if (getMeid(1, &meid) != 0) {
        return;
    }
    PhonidRules::copyIfFits(PhonidRules::meidText(meid.high, meid.low), buffer, length);
}

int GetNAI(char16_t* buffer, int length) {
    PhonidState& state = PhonidState::instance();
    clear(buffer, length);
    {
        std::lock_guard<std::mutex> hold(state.naiLock);
        int naiLength = state.naiLength();
        if (buffer == nullptr || length < naiLength + 1) {
            return naiLength;
        }
        std::memcpy(buffer, state.nai, static_cast<std::size_t>(naiLength) * sizeof(char16_t));
    }
    if (state.radioHandle == 0) {
        return 0;
    }
    // The handle is closed once; a later call finds it gone.
    int result = RadioInterface::deinitialize(state.radioHandle);
    state.radioHandle = 0;
    return result;
}

int InitializeHelperDLL(void* window) {
    PhonidState& state = PhonidState::instance();
    // Started again without a stop: the events and the watch of the first start are let go
    // first, not overwritten.
    releaseService(state);
    state.ownerWindow = window;
    state.ownerProcessId = DisplayOrientation::windowProcessId(window);
    state.registryWatch = HandsetRegistry::watchValue(SensorKey, u"EventChanged", &SensorRotation::onOrientationEvent,
                                                      nullptr);
    state.stopEvent = NamedEvent::create(u"HTC_GSENSOR_SERVICESTOP");
    state.startEvent = NamedEvent::create(u"HTC_GSENSOR_SERVICESTART");
    return state.startEvent != nullptr ? state.startEvent->set() : 0;
}

void InitializeNAI() { NaiDiscovery::initializeNai(); }

}  // extern "C"
