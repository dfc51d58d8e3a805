#include "platform/os/HandsetRegistry.h"

#include "platform/os/RegistryKey.h"

bool HandsetRegistry::queryString(const std::u16string& keyPath, const std::u16string& valueName,
                                  std::u16string* text, uint32_t bufferBytes) {
    text->clear();
    RegistryKey key(keyPath);
    RegistryType type = RegistryType::Binary;
    if (!key.isOpen() || !key.valueType(valueName, &type) || type != RegistryType::String) {
        return false;
    }
    if (!key.queryString(valueName, text, bufferBytes)) {
        text->clear();
        return false;
    }
    return true;
}

uintptr_t HandsetRegistry::watchValue(const std::u16string&, const std::u16string&, ChangeCallback, void*) {
    return 0;
}

bool HandsetRegistry::closeWatch(uintptr_t) { return false; }
