#pragma once
// Finds the handset's network access identifier: a maker's registry value first, then the one
// way the handset's family offers (modem command, provisioning query, a maker's library or the
// radio interface). Every failure leaves the identifier empty.
#include <string>

class NaiDiscovery {
public:
    static void initializeNai();

    static int detectDeviceFamily();
    static void readNaiBySerialPort();
    static void readNaiByProvisioning();
    static void readNaiByStellib();
    static void readNaiByUrilStellib();
    static void readNaiByRil();

    // The radio's answer to the identifier request, on the radio's thread.
    static void rilResultCallback(uint32_t code, int32_t requestId, const void* data, uint32_t size, uint32_t param);

    // The modem port's name on the handsets that answer the identifier query.
    static constexpr const char* PortName = "VCB5:";

private:
    // Replaces the identifier (cut to what the state holds).
    static void setNai(const std::u16string& nai);
};
