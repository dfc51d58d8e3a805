#pragma once
// The exports of the device identity library: the phone's network access identifier, ESN, MEID,
// IMSI and device id, each written into a UTF-16 buffer the caller owns (lengths in characters),
// and a helper service that turns the display when the motion sensor reports a new orientation.
// Callers load the library by name and look the functions up by these names.
#include <cstdint>

#define PHONID_EXPORT __attribute__((visibility("default")))

// An exported class with no data; its assignment also serves as the do-nothing notification
// handler handed to the radio and telephony interfaces.
class PHONID_EXPORT CPhonid {
public:
    CPhonid& operator=(const CPhonid& other);
};

extern "C" {

// Sets the stop event and closes the service's events and its registry watch; the result of the
// last close (0 when there was no watch).
PHONID_EXPORT int CleanupHelperDLL();
// Clears the buffer, then the OEM information text with length as the buffer's size; true when
// the text was written.
PHONID_EXPORT int GetDeviceID(char16_t* buffer, int length);
// These three copy their identity (with its terminating zero) only when it fits length.
PHONID_EXPORT void GetESN(char16_t* buffer, int length);
PHONID_EXPORT void GetIMSI(char16_t* buffer, int length);
PHONID_EXPORT void GetMEID(char16_t* buffer, int length);
// Clears the buffer; when the identifier does not fit returns its length in characters and copies
// nothing; otherwise copies it and closes an open radio handle (the close's result), else 0.
PHONID_EXPORT int GetNAI(char16_t* buffer, int length);
// Starts the rotation service for the window's process; the result of setting the start event.
PHONID_EXPORT int InitializeHelperDLL(void* window);
// Discovers the network access identifier for GetNAI.
PHONID_EXPORT void InitializeNAI();

}  // extern "C"
