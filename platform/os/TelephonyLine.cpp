#include "platform/os/TelephonyLine.h"

bool TelephonyLine::generalInfo(const std::u16string&, LineGeneralInfo* info) {
    *info = LineGeneralInfo();
    return false;
}
