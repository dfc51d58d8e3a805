#pragma once
// The phone's radio interface layer: a handle opened on a radio port, vendor-specific requests
// whose answers arrive later on the radio's own thread, and closing the handle. A desktop has no
// radio, so opening always fails (handle 0) and the other calls fail too.
#include <cstdint>

class RadioInterface {
public:
    // Answer to a request: the handle, the request's id, and its data (nullptr when none).
    using ResultCallback = void (*)(uint32_t code, int32_t requestId, const void* data, uint32_t size, uint32_t param);
    using NotifyCallback = void (*)(uint32_t code, const void* data, uint32_t size, uint32_t param);

    // The radio handle, or 0 when there is no radio.
    static uintptr_t initialize(uint32_t port, ResultCallback result, NotifyCallback notify, uint32_t classes,
                                uint32_t param);
    // The request's id (positive) or a negative error.
    static int32_t vendorRequest(uintptr_t handle, const void* data, uint32_t size);
    // 0 on success, a negative error otherwise.
    static int32_t deinitialize(uintptr_t handle);

    static constexpr int32_t NotAvailable = -1;
};
