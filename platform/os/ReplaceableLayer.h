#pragma once
// Where a phone layer's calls go: to the Linux layer's own operations, or to others put in their
// place (a stand-in radio, telephony line or display in a test). The Linux layer's operations are
// never destroyed, since a thread of the library may still reach them while the process exits.
#include <atomic>

template <typename Operations>
class ReplaceableLayer {
public:
    explicit ReplaceableLayer(Operations* linuxLayer) : m_linuxLayer(linuxLayer) {}

    // nullptr puts back the Linux layer's operations.
    void use(Operations* operations) { m_installed.store(operations); }

    Operations& operations() {
        Operations* installed = m_installed.load();
        return installed != nullptr ? *installed : *m_linuxLayer;
    }

private:
    Operations* m_linuxLayer;
    std::atomic<Operations*> m_installed{nullptr};
};
