#pragma once
// The phone's radio interface layer: a handle opened on a radio port, vendor-specific requests
// whose answers arrive later on the radio's own thread, and closing the handle. A desktop has no
// radio, so the Linux layer's own operations fail every call (handle 0); a stand-in radio (a
// test's) can take their place.
#include <cstdint>

class RadioInterface {
public:
    // Answer to a request: the handle, the request's id, and its data (nullptr when none).
    using ResultCallback = void (*)(uint32_t code, int32_t requestId, const void* data, uint32_t size, uint32_t param);
    using NotifyCallback = void (*)(uint32_t code, const void* data, uint32_t size, uint32_t param);

    // The radio layer's operations, with the meaning of the calls below.
    class Operations {
    public:
        virtual ~Operations() = default;
        virtual uintptr_t initialize(uint32_t port, ResultCallback result, NotifyCallback notify, uint32_t classes,
                                     uint32_t param) = 0;
        virtual int32_t vendorRequest(uintptr_t handle, const void* data, uint32_t size) = 0;
        virtual int32_t deinitialize(uintptr_t handle) = 0;
    };

    // Makes operations the radio layer until the next call; nullptr puts back the Linux layer's.
    // The caller keeps them alive while they are in use.
    static void use(Operations* operations);

    // The radio handle, or 0 when there is no radio.
    static uintptr_t initialize(uint32_t port, ResultCallback result, NotifyCallback notify, uint32_t classes,
                                uint32_t param);
    // The request's id (positive) or a negative error.
    static int32_t vendorRequest(uintptr_t handle, const void* data, uint32_t size);
    // 0 on success, a negative error otherwise.
    static int32_t deinitialize(uintptr_t handle);

    static constexpr int32_t NotAvailable = -1;
};
