/*
 * Clears the identifier held in PhonidState, then tries the registry and, when that has nothing,
 * the one reader that matches the handset's OEM text. Four of the readers finish before
 * initializeNai returns and hand their result to setNai, which stores it under naiLock. The radio
 * reader only sends requests: the answer arrives through rilResultCallback, which writes the state
 * itself, and the open handle stays in the state for GetNAI to close. On that path the identifier
 * can still be empty when initializeNai returns.
 */
#include "phonid/NaiDiscovery.h"

#include "phonid/PhonidRules.h"
#include "phonid/PhonidState.h"
#include "phonid/StellibBlocks.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/HandsetRegistry.h"
#include "platform/os/ModemPort.h"
#include "platform/os/OemInfo.h"
#include "platform/os/ProvisioningQuery.h"
#include "platform/os/RadioInterface.h"
#include "platform/os/VendorLibrary.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

const char16_t PhoneInfoKey[] = u"Software\\HTC\\PhoneInfo";
const char ModemCommand[] = "AT!GQNV=NV_DS_MIP_GEN_USER_PROF_I,0\n";
constexpr uint32_t RadioClasses = 0xFFFFFFFF;
constexpr uint32_t RadioParam = 0x55AA55AA;
constexpr int BufferBytes = 100;

void pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The radio's unsolicited notifications are of no interest here.
void ignoreNotification(uint32_t, const void*, uint32_t, uint32_t) {}

}  // namespace

void NaiDiscovery::setNai(const std::u16string& nai) {
    PhonidState& state = PhonidState::instance();
    std::lock_guard<std::mutex> hold(state.naiLock);
    // The copy below writes no terminating zero, so the text relies on this clearing to end, and a
    // short identifier shows no tail of a longer one.
    state.clearNai();
    std::size_t length = std::min(nai.size(), PhonidRules::MaxNaiCharacters);
    nai.copy(state.nai, length);
}

void NaiDiscovery::initializeNai() {
    PhonidState& state = PhonidState::instance();
    {
        // The lock is let go at the end of this block because setNai takes the same non-recursive
        // mutex; still holding it at the calls below would deadlock.
        std::lock_guard<std::mutex> hold(state.naiLock);
        state.clearNai();
    }
    std::u16string stored;
    // The limit is in bytes, two for each UTF-16 character.
    HandsetRegistry::queryString(PhoneInfoKey, u"NAI_Slot1", &stored, PhonidState::NaiCharacters * 2);
    if (!stored.empty()) {
        setNai(stored);
        return;
    }
    switch (detectDeviceFamily()) {
    case PhonidRules::SerialPort:
        readNaiBySerialPort();
        break;
    case PhonidRules::Provisioning:
        readNaiByProvisioning();
        break;
    case PhonidRules::Stellib:
        readNaiByStellib();
        break;
    case PhonidRules::UrilStellib:
        readNaiByUrilStellib();
        break;
    // The Radio family lands here, which deviceFamily also gives for OEM texts it does not
    // recognise.
    default:
        readNaiByRil();
        break;
    }
}

int NaiDiscovery::detectDeviceFamily() {
    char16_t text[128] = {};
    OemInfo::query(text, sizeof text);
    // The array is read up to its first zero when it becomes a std::u16string, so the last element
    // is forced to zero in case the query filled all 128.
    text[127] = 0;
    return PhonidRules::deviceFamily(text);
}

// Sends one command and polls for the answer on the calling thread. The pauses alone come to 100 +
// 8 * 100 = 900 ms when nothing arrives. The first read that returns bytes is taken as the whole
// reply.
void NaiDiscovery::readNaiBySerialPort() {
    ModemPort port;
    if (!port.open(PortName)) {
        DebugOutput::print("USERID EXIT CDMACMDPort: Failed to open(%s)\r\n", PortName);
        return;
    }
    char command[BufferBytes] = {};
    // The literal's own zero is left out here and in the count, so what is sent ends with the
    // newline.
    std::memcpy(command, ModemCommand, sizeof ModemCommand - 1);
    const long commandBytes = static_cast<long>(sizeof ModemCommand - 1);
    char reply[BufferBytes];
    long received = 0;
    bool exchanged = false;
    if (port.write(command, commandBytes) != commandBytes) {
        // Without the whole command the modem has nothing to answer; what could be read now
        // would be some earlier reply.
        DebugOutput::print("FTM RTN VIEW: Failed to Write(%s)\r\n", PortName);
    } else {
        pause(100);
        for (int attempt = 0; attempt < 8; ++attempt) {
            pause(100);
            std::memset(reply, 0, sizeof reply);
            received = port.read(reply, sizeof reply);
            // A negative count is a failure and ends the polling; zero means nothing has come yet
            // and uses up one attempt.
            if (received < 0) {
                DebugOutput::print("FTM RTN VIEW: Failed to Read(%s)\r\n", PortName);
                break;
            }
            if (received > 0) {
                exchanged = true;
                break;
            }
        }
    }
    if (!exchanged) {
        DebugOutput::print("My NAI number read error\r\n");
    } else {
        setNai(PhonidRules::naiFromSerialReply(reply, static_cast<std::size_t>(received)));
    }
    // Reached after a failed write or read as well, so a port that was opened is closed on each
    // path.
    port.close();
}

void NaiDiscovery::readNaiByProvisioning() {
    static const char16_t Query[] =
        u"<wap-provisioningdoc><characteristic type=\"CM_PPPEntries\"><characteristic type=\"Power Vision\">"
        u"<parm-query name=\"UserName\" /></characteristic></characteristic></wap-provisioningdoc>";
    std::u16string reply;
    if (!ProvisioningQuery::query(Query, &reply)) {
        return;
    }
    std::u16string nai = PhonidRules::naiFromProvisioningReply(reply);
    // A reply without a usable value leaves the identifier as initializeNai cleared it.
    if (!nai.empty()) {
        setNai(nai);
    }
}

void NaiDiscovery::readNaiByStellib() {
    void* library = VendorLibrary::load("StellibCDMA.dll");
    auto initialize = reinterpret_cast<StelInitializeFunction>(VendorLibrary::entryPoint(library, "STelInitialize"));
    auto getParam =
        reinterpret_cast<StelGetNaiParamFunction>(VendorLibrary::entryPoint(library, "STelMMCGetNAIMIPParam"));
    if (initialize == nullptr || getParam == nullptr) {
        return;
    }
    void* handle = nullptr;
    initialize(&handle);
    StelNaiParam param;
    // With the block zeroed, a call that fills nothing in leaves length at 0, and setNai then
    // receives an empty text.
    std::memset(&param, 0, sizeof param);
    param.profile = 1;
    // Counted in characters, not bytes, because the length compared with it below is used as a
    // character count.
    param.capacity = sizeof param.text / sizeof param.text[0];
    getParam(handle, &param);
    // The length is the library's word: it is held to the block and to what the state keeps.
    std::size_t length = std::min<std::size_t>(param.length, param.capacity);
    setNai(std::u16string(param.text, length));
}

void NaiDiscovery::readNaiByUrilStellib() {
    void* library = VendorLibrary::load("urilstellib.dll");
    auto getNai = reinterpret_cast<StelGetMipNaiFunction>(VendorLibrary::entryPoint(library, "STelCDMADATAGetMIPNAI"));
    if (getNai == nullptr) {
        return;
    }
    StelMipParam param = {1};
    uint8_t result[StelMipResultSize] = {};
    if (getNai(&param, result) != 0) {
        return;
    }
    // The bound is what remains of the block after the offset, so a text without a zero cannot
    // lead the conversion past the end of result.
    setNai(PhonidRules::fromAnsi(reinterpret_cast<const char*>(result) + StelMipNaiOffset,
                                 StelMipResultSize - StelMipNaiOffset));
}

void NaiDiscovery::readNaiByRil() {
    PhonidState& state = PhonidState::instance();
    // A handle an earlier discovery left open (its identifier never fetched) is closed, not lost
    // under the new one.
    if (state.radioHandle != 0) {
        RadioInterface::deinitialize(state.radioHandle);
        state.radioHandle = 0;
    }
    state.radioHandle = RadioInterface::initialize(1, &NaiDiscovery::rilResultCallback, &ignoreNotification,
                                                   RadioClasses, RadioParam);
    if (state.radioHandle == 0) {
        return;
    }
    const uint32_t request[2] = {3020, 1};
    // The same request goes out five times, at least a millisecond apart. Extra answers change
    // nothing, because the callback keeps the first text that is not empty.
    for (int i = 0; i < 5; ++i) {
        RadioInterface::vendorRequest(state.radioHandle, request, sizeof request);
        pause(1);
    }
}

void NaiDiscovery::rilResultCallback(uint32_t, int32_t, const void* data, uint32_t size, uint32_t) {
    if (data == nullptr) {
        return;
    }
    PhonidState& state = PhonidState::instance();
    std::lock_guard<std::mutex> hold(state.naiLock);
    // An answer that converted to an empty text leaves this first character zero, so a later one
    // can still fill the identifier in.
    if (state.nai[0] != 0) {
        return;
    }
    // The answer's text ends at its zero or at the data's end, whichever comes first.
    std::u16string nai = PhonidRules::fromAnsi(static_cast<const char*>(data), size);
    // Written directly, since setNai would lock naiLock a second time on this thread.
    nai.copy(state.nai, std::min(nai.size(), PhonidRules::MaxNaiCharacters));
}
