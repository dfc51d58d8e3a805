/*
 * Forwards each query to the replaceable layer and makes sure a failed one leaves an empty record.
 */
#include "platform/os/TelephonyLine.h"

#include "platform/os/ReplaceableLayer.h"

namespace {

class NoTelephony : public TelephonyLine::Operations {
public:
    bool generalInfo(const std::u16string&, LineGeneralInfo*) override { return false; }
};

ReplaceableLayer<TelephonyLine::Operations>& layer() {
    // Never deleted, so it stays usable while other static objects are destroyed.
    static auto* layer = new ReplaceableLayer<TelephonyLine::Operations>(new NoTelephony);
    return *layer;
}

}  // namespace

void TelephonyLine::use(Operations* operations) { layer().use(operations); }

bool TelephonyLine::generalInfo(const std::u16string& applicationName, LineGeneralInfo* info) {
    *info = LineGeneralInfo();
    // Operations may fill part of the record before failing, hence the second reset.
    if (!layer().operations().generalInfo(applicationName, info)) {
        *info = LineGeneralInfo();
        return false;
    }
    return true;
}
