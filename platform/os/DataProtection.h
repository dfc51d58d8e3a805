#pragma once
// Per-user protection of secrets kept in the registry file (passwords, authorisation keys):
// authenticated encryption (XChaCha20-Poly1305) under a random 32-byte key in a file of the user's
// own beside the registry file. A context text (key path and value name) is bound to each blob as
// associated data, so a blob copied to another value does not open.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DataProtection {
public:
    // Encrypts plain for this user; creates the key file on first use. False (and blob empty)
    // when no usable key can be had: the caller then writes nothing.
    static bool protect(const std::string& context, const uint8_t* plain, std::size_t length,
                        std::vector<uint8_t>& blob);
    // Opens a blob made by protect with the same context. False for a blob that was tampered
    // with, made for another context or under another key, or when there is no key file; a key
    // is never created here.
    static bool unprotect(const std::string& context, const std::vector<uint8_t>& blob,
                          std::vector<uint8_t>& plain);

    // The context of a registry value: the key path and the value name (ASCII case folded, as
    // names are compared), UTF-8.
    static std::string contextFor(const std::u16string& keyPath, const std::u16string& valueName);

    // Overwrites memory that held a secret in a way the compiler does not drop.
    static void wipe(void* data, std::size_t length);

    // $XDG_CONFIG_HOME/tolvane/protection.key
    static std::string keyFilePath();
};
