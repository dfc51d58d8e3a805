/*
 * Forwards radio calls to the operations currently in use, with NoRadio as the built-in set that
 * refuses everything. The forwarding adds no checks of its own, so handles, callbacks and return
 * codes pass through unchanged.
 */
#include "platform/os/RadioInterface.h"

#include "platform/os/ReplaceableLayer.h"

namespace {

class NoRadio : public RadioInterface::Operations {
public:
    uintptr_t initialize(uint32_t, RadioInterface::ResultCallback, RadioInterface::NotifyCallback, uint32_t,
                         uint32_t) override {
        return 0;
    }
    int32_t vendorRequest(uintptr_t, const void*, uint32_t) override { return RadioInterface::NotAvailable; }
    int32_t deinitialize(uintptr_t) override { return RadioInterface::NotAvailable; }
};

ReplaceableLayer<RadioInterface::Operations>& layer() {
    // Created at the first call and not deleted, so it can still be used while the process exits.
    static auto* layer = new ReplaceableLayer<RadioInterface::Operations>(new NoRadio);
    return *layer;
}

// Looked up anew for each call, so a handle should be closed before use puts other operations in
// place.
RadioInterface::Operations& radio() { return layer().operations(); }

}  // namespace

void RadioInterface::use(Operations* operations) { layer().use(operations); }

uintptr_t RadioInterface::initialize(uint32_t port, ResultCallback result, NotifyCallback notify, uint32_t classes,
                                     uint32_t param) {
    return radio().initialize(port, result, notify, classes, param);
}

int32_t RadioInterface::vendorRequest(uintptr_t handle, const void* data, uint32_t size) {
    return radio().vendorRequest(handle, data, size);
}

int32_t RadioInterface::deinitialize(uintptr_t handle) { return radio().deinitialize(handle); }
