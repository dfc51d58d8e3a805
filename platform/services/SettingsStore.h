#pragma once
// Every user setting of the reader: typed entries (bool, text, int) by small integer id, each with
// its registry value name and sync flag. Built with its defaults at start-up, filled from the
// registry file, read on every thread, written by the screens and a few server replies, saved
// back and partly sent to the server as the settings text. All access goes through one lock and
// texts are handed out by value, so a worker replacing a text never races a reader.
#include "platform/core/Mutex.h"
#include "platform/core/SortedMap.h"
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"
#include "platform/services/SettingEntry.h"

#include <cstdint>

class SettingsStore {
public:
    // Told after every save once a user is registered; the engine registers itself at start-up
    // and announces the change to its listeners.
    using SaveHook = void (*)(void* context);

    SettingsStore();
    virtual ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // Every setting back to its default; the account settings only when withAccount is set.
    void loadDefaults(bool withAccount);

    // false, 0 or the empty text when the id is missing or holds another type.
    bool getBool(int32_t id) const;
    int32_t getInt(int32_t id) const;
    String getString(int32_t id) const;

    // A missing id gets a new entry with this key and flag; an entry of this type gets the value
    // (its key and flag stay); an entry of another type is left alone.
    void setBool(int32_t id, bool value, const char16_t* key, uint8_t sync);
    void setInt(int32_t id, int32_t value, const char16_t* key, uint8_t sync);
    void setString(int32_t id, const String& value, const char16_t* key, uint8_t sync);

    // Setting 0 differs from the first-run marker "t2_first_time".
    bool isRegistered() const;

    // Overlays what the registry holds. Registry failures are silent: a value that cannot be read
    // keeps what the entry had.
    void load();
    // Writes every entry to the registry (write errors are ignored), then tells the save hook
    // when a user is registered.
    void save();

    // Appends "[" key "]" value for every synced entry in id order. The protected settings
    // (passwords and the authorisation key) are never part of this text.
    void serialize(StringBuffer& out) const;

    // The storage-card folder of a cache kind's group (settings 38-40).
    String storageFolder(const char16_t* kind) const;
    // The remembered cache root of a cache kind's group (settings 41-43).
    String storageExtraFolder(const char16_t* kind) const;
    void setStorageExtraFolder(const char16_t* kind, const String& root);

    void setSaveHook(SaveHook hook, void* context);

    // Settings 1, 45, 50 and 58 hold secrets and are stored with the user's data protection.
    static bool isProtected(int32_t id);
    // "Software\Tolvane\" followed by the application title.
    static String registryKeyPath();

    static constexpr const char16_t* FirstRunMarker = u"t2_first_time";

private:
    SettingEntry* findLocked(int32_t id) const;
    SettingEntry* entryFor(int32_t id, int32_t type, const char16_t* key, uint8_t sync);

    mutable Mutex m_lock;
    SortedMap<int32_t, SettingEntry*> m_entries;
    SaveHook m_saveHook = nullptr;
    void* m_saveContext = nullptr;
};

// The one store of the process; it is never destroyed, since worker threads may still read it
// while the process ends.
SettingsStore& settings();
