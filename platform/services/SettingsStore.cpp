/*
 * Keeps typed settings in memory by numeric id and copies them from and to the registry. The
 * constructor fills the map from the Defaults table, load() replaces values for which the registry
 * has one, and save() writes the entries back. Getters, setters and the two transfers share the
 * map under m_lock, but registry access and the save hook run outside it on copies. serialize()
 * turns the entries marked for sync into one text. Secret entries are encrypted on saving and left
 * out of that text.
 */
#include "platform/services/SettingsStore.h"

#include "platform/core/ScopedLock.h"
#include "platform/os/DataProtection.h"
#include "platform/os/RegistryKey.h"

#include <string>
#include <vector>

namespace {

// One row of the default table. A Text row uses text; Bool and Int rows use number and leave text
// null. Rows marked account are passed over when loadDefaults() is called without the account.
struct SettingDefault {
    int32_t id;
    const char16_t* key;
    int32_t type;
    int32_t number;  // bool or int default
    const char16_t* text;
    uint8_t sync;
    bool account;
};

constexpr int32_t B = SettingEntry::Bool;
constexpr int32_t T = SettingEntry::Text;
constexpr int32_t I = SettingEntry::Int;

// In the order the defaults are made; the map sorts them by id.
const SettingDefault Defaults[] = {
    {0, u"10", T, 0, SettingsStore::FirstRunMarker, 0, true},
    {1, u"20", T, 0, u"", 0, true},
    {2, u"21", T, 0, u"", 0, true},
    {7, u"30", B, 0, nullptr, 0, true},
    {9, u"40", I, 0, nullptr, 1, false},
    {13, u"61", I, 0, nullptr, 1, false},
    {14, u"60", B, 0, nullptr, 1, false},
    {15, u"90", B, 0, nullptr, 1, false},
    {16, u"70", B, 0, nullptr, 1, false},
    {17, u"80", B, 1, nullptr, 1, false},
    {10, u"100", I, 0, nullptr, 1, false},
    {18, u"110", B, 1, nullptr, 1, false},
    {55, u"131", T, 0, u"Nina", 1, false},
    {56, u"141", I, 10, nullptr, 1, false},
    {21, u"160", B, 1, nullptr, 1, false},
    {20, u"170", B, 1, nullptr, 1, false},
    {22, u"200", B, 0, nullptr, 1, false},
    {19, u"210", B, 1, nullptr, 1, false},
    {23, u"220", B, 0, nullptr, 1, false},
    {24, u"230", B, 1, nullptr, 1, false},
    {25, u"240", B, 1, nullptr, 1, false},
    {26, u"250", I, 0, nullptr, 1, false},
    {27, u"260", I, 120, nullptr, 1, false},
    {28, u"270", I, 10, nullptr, 1, false},
    {29, u"280", I, 0, nullptr, 1, false},
    {30, u"300", I, 64, nullptr, 1, false},
    {31, u"320", B, 0, nullptr, 1, false},
    {32, u"290", B, 1, nullptr, 1, false},
    {33, u"330", B, 1, nullptr, 1, false},
    {8, u"350", B, 0, nullptr, 1, false},
    {34, u"360", I, 5000, nullptr, 1, false},
    {35, u"370", I, 250, nullptr, 1, false},
    {36, u"380", I, 4096, nullptr, 1, false},
    {37, u"390", I, 2048, nullptr, 1, false},
    {11, u"400", I, 0, nullptr, 1, false},
    {12, u"401", I, 0, nullptr, 1, false},
    {44, u"480", T, 0, u"", 1, true},
    {45, u"490", T, 0, u"", 1, true},
    {46, u"500", B, 0, nullptr, 1, false},
    {47, u"510", B, 1, nullptr, 1, false},
    {58, u"520", T, 0, u"", 1, true},
    {48, u"513", B, 1, nullptr, 1, false},
    {49, u"514", T, 0, u"", 1, true},
    {50, u"515", T, 0, u"", 1, true},
    {51, u"516", B, 1, nullptr, 1, false},
    {54, u"542", I, 0, nullptr, 1, false},
    {52, u"AirplaneMode", B, 0, nullptr, 1, false},
    {38, u"St_Card", T, 0, u"", 0, false},
    {39, u"St_Card_Full", T, 0, u"", 0, false},
    {40, u"St_Card_Images", T, 0, u"", 0, false},
    {41, u"St_Card_Extra", T, 0, u"", 0, false},
    {42, u"St_Card_Full_Extra", T, 0, u"", 0, false},
    {43, u"St_Card_Images_Extra", T, 0, u"", 0, false},
    {5, u"userGmt", I, 0, nullptr, 1, true},
    {3, u"userZipcode", T, 0, u"", 1, true},
    {6, u"userRegion", T, 0, u"", 1, true},
    {4, u"userTabs", T, 0, u"", 0, false},
    {57, u"locale", T, 0, u"", 0, false},
};

// Gives 0 for a null, empty or one-character kind. Testing the first character before reading the
// second keeps the read inside the text.
char16_t secondCharacter(const char16_t* kind) {
    return (kind != nullptr && kind[0] != 0) ? kind[1] : 0;
}

// A copy of one entry taken under the lock, so that save() can encrypt and write to the registry
// without holding up other threads.
struct Snapshot {
    int32_t id;
    int32_t type;
    const char16_t* key;
    bool boolValue;
    int32_t intValue;
    String stringValue;
};

// One value that load() wants, carried from the map to the registry and back. found stays false
// until a stored value was read, and only found values replace what the entry holds. word serves
// Bool and Int, text serves Text.
struct ReadValue {
    int32_t id;
    int32_t type;
    const char16_t* key;
    bool found;
    uint32_t word;
    String text;
};

std::u16string toU16(const String& text) { return std::u16string(text.text(), static_cast<std::size_t>(text.length())); }

std::vector<uint8_t> secretBytes(const String& text) {
    std::vector<uint8_t> bytes;
    // Reserving the full size keeps the vector from moving while it grows, which would leave parts
    // of the secret behind in freed memory.
    bytes.reserve(static_cast<std::size_t>(text.length()) * 2);
    for (int i = 0; i < text.length(); ++i) {
        char16_t unit = text.text()[i];
        // Low byte first: the unit 0x20AC becomes AC 20. readProtected() puts the bytes together
        // in the same order, so the two have to change together.
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

// A protected value: a blob opened with the user's key, or a plain text left by an older save
// (read as it stands and protected by the next save). A blob that does not open reads as empty.
bool readProtected(const RegistryKey& key, const std::u16string& name, String& out) {
    RegistryType type;
    // A value that was never stored returns false, and load() then leaves the entry as it is.
    if (!key.valueType(name, &type)) {
        return false;
    }
    if (type != RegistryType::Binary) {
        std::u16string text;
        if (!key.queryText(name, &text)) {
            return false;
        }
        out = String::fromChars(text.data(), static_cast<int>(text.size()));
        // The temporary copy of the secret is overwritten once out has its text.
        DataProtection::wipe(text.data(), text.size() * sizeof(char16_t));
        return true;
    }
    std::vector<uint8_t> blob;
    std::vector<uint8_t> plain;
    key.queryBinary(name, &blob);
    // Emptied before the attempt, so a blob that does not open replaces the setting with an empty
    // text; the function still returns true because a value was there.
    out = String();
    // The context is made from the key path and the value name exactly as in save(). If either is
    // built differently, blobs already stored no longer match.
    if (DataProtection::unprotect(DataProtection::contextFor(key.path(), name), blob, plain)) {
        std::u16string text;
        // Takes the bytes in pairs, so AC 20 gives 0x20AC again, and a single byte left at the end
        // is ignored.
        for (std::size_t i = 0; i + 1 < plain.size(); i += 2) {
            text += static_cast<char16_t>(plain[i] | (plain[i + 1] << 8));
        }
        out = String::fromChars(text.data(), static_cast<int>(text.size()));
        DataProtection::wipe(text.data(), text.size() * sizeof(char16_t));
    }
    // Runs whether or not the blob opened, so bytes left in plain by a failed attempt are wiped
    // too.
    DataProtection::wipe(plain.data(), plain.size());
    return true;
}

}  // namespace

SettingsStore::SettingsStore() : m_entries(64) { loadDefaults(true); }

// The map holds plain pointers to entries made by entryFor(), and the store owns them until here.
SettingsStore::~SettingsStore() {
    for (int i = 0; i < m_entries.count(); ++i) {
        delete m_entries.valueAt(i);
    }
}

SettingsStore& settings() {
    // Made on first use and never deleted, so the settings can still be read while the process
    // ends.
    static SettingsStore* store = new SettingsStore();
    return *store;
}

// Membership has three effects: save() encrypts the value, load() reads it through
// readProtected(), and serialize() leaves it out even when its sync flag is 1. An id added here
// should be a Text setting, because both transfers handle secrets in their Text branch only.
bool SettingsStore::isProtected(int32_t id) { return id == 1 || id == 45 || id == 50 || id == 58; }

String SettingsStore::registryKeyPath() {
    StringBuffer path(u"Software\\Tolvane\\");
    path.appendResource(2070);
    return path.toString();
}

// The caller must hold m_lock and go on holding it while it uses the returned entry.
SettingEntry* SettingsStore::findLocked(int32_t id) const {
    return m_entries.containsKey(id) ? m_entries.get(id) : nullptr;
}

// Finds or makes an entry, with m_lock held by the caller. Key and sync count only when the entry
// is new; an existing one keeps its own. An entry of another type gives null, so setInt() on id 1,
// which is a Text, changes nothing.
SettingEntry* SettingsStore::entryFor(int32_t id, int32_t type, const char16_t* key, uint8_t sync) {
    SettingEntry* entry = findLocked(id);
    if (entry == nullptr) {
        entry = new SettingEntry();
        entry->type = type;
        entry->key = key;
        entry->sync = sync;
        m_entries.put(id, entry);
        return entry;
    }
    return entry->type == type ? entry : nullptr;
}

// Puts the table's values back, making the entries on the first run. Without the account, ids such
// as 0 and 1 keep their present values. Entries that setters added outside the table are not
// touched.
void SettingsStore::loadDefaults(bool withAccount) {
    ScopedLock hold(m_lock);
    for (const SettingDefault& row : Defaults) {
        if (row.account && !withAccount) {
            continue;
        }
        SettingEntry* entry = entryFor(row.id, row.type, row.key, row.sync);
        if (entry == nullptr) {
            continue;
        }
        if (row.type == SettingEntry::Bool) {
            entry->boolValue = row.number != 0;
        } else if (row.type == SettingEntry::Int) {
            entry->intValue = row.number;
        } else {
            entry->stringValue = String(row.text);
        }
    }
}

// An unknown id or one of another type reads as false; the other getters likewise give 0 or an
// empty text instead of failing.
bool SettingsStore::getBool(int32_t id) const {
    ScopedLock hold(m_lock);
    SettingEntry* entry = findLocked(id);
    return entry != nullptr && entry->type == SettingEntry::Bool && entry->boolValue;
}

int32_t SettingsStore::getInt(int32_t id) const {
    ScopedLock hold(m_lock);
    SettingEntry* entry = findLocked(id);
    return (entry != nullptr && entry->type == SettingEntry::Int) ? entry->intValue : 0;
}

String SettingsStore::getString(int32_t id) const {
    ScopedLock hold(m_lock);
    SettingEntry* entry = findLocked(id);
    return (entry != nullptr && entry->type == SettingEntry::Text) ? entry->stringValue : String();
}

// For an id from the defaults table, key and sync have no effect. For a new id, a null key makes
// an entry that lives in memory only, because load() and save() skip it.
void SettingsStore::setBool(int32_t id, bool value, const char16_t* key, uint8_t sync) {
    ScopedLock hold(m_lock);
    if (SettingEntry* entry = entryFor(id, SettingEntry::Bool, key, sync)) {
        entry->boolValue = value;
    }
}

void SettingsStore::setInt(int32_t id, int32_t value, const char16_t* key, uint8_t sync) {
    ScopedLock hold(m_lock);
    if (SettingEntry* entry = entryFor(id, SettingEntry::Int, key, sync)) {
        entry->intValue = value;
    }
}

void SettingsStore::setString(int32_t id, const String& value, const char16_t* key, uint8_t sync) {
    ScopedLock hold(m_lock);
    if (SettingEntry* entry = entryFor(id, SettingEntry::Text, key, sync)) {
        entry->stringValue = value;
    }
}

// Setting 0 starts as the marker, so the store counts as registered once that text has been
// replaced by another, whatever it is.
bool SettingsStore::isRegistered() const { return !getString(0).equals(FirstRunMarker); }

// Works in three steps: list the entries under the lock, read the registry without it, then store
// the results under it again. Only ids already in the map are looked for, so a setting outside the
// table must be created before this call.
void SettingsStore::load() {
    std::vector<ReadValue> wanted;
    {
        ScopedLock hold(m_lock);
        for (int i = 0; i < m_entries.count(); ++i) {
            const SettingEntry* entry = m_entries.valueAt(i);
            wanted.push_back(ReadValue{m_entries.keyAt(i), entry->type, entry->key, false, 0, String()});
        }
    }
    RegistryKey key(toU16(registryKeyPath()));
    if (!key.isOpen()) {
        return;
    }
    for (ReadValue& value : wanted) {
        if (value.key == nullptr) {
            continue;
        }
        std::u16string name(value.key);
        if (value.type == SettingEntry::Text) {
            if (isProtected(value.id)) {
                value.found = readProtected(key, name, value.text);
            } else {
                std::u16string text;
                value.found = key.queryText(name, &text);
                value.text = String::fromChars(text.data(), static_cast<int>(text.size()));
            }
        } else {
            value.found = key.queryDword(name, &value.word);
        }
    }
    ScopedLock hold(m_lock);
    for (const ReadValue& value : wanted) {
        SettingEntry* entry = findLocked(value.id);
        // The lock was free during the reading, so the entry is looked up again by id and its type
        // compared before it is changed.
        if (!value.found || entry == nullptr || entry->type != value.type) {
            continue;
        }
        if (value.type == SettingEntry::Bool) {
            // save() writes 1 or 0; a stored number other than 1 reads as false.
            entry->boolValue = value.word == 1;
        } else if (value.type == SettingEntry::Int) {
            // The cast undoes the one in save(): -5 is stored as 4294967291 and comes back as -5.
            entry->intValue = static_cast<int32_t>(value.word);
        } else {
            entry->stringValue = value.text;
        }
    }
}

// Copies the entries and the hook under the lock, then writes with the lock released.
void SettingsStore::save() {
    std::vector<Snapshot> entries;
    SaveHook hook;
    void* context;
    {
        ScopedLock hold(m_lock);
        for (int i = 0; i < m_entries.count(); ++i) {
            const SettingEntry* entry = m_entries.valueAt(i);
            entries.push_back(Snapshot{m_entries.keyAt(i), entry->type, entry->key, entry->boolValue, entry->intValue,
                                       entry->stringValue});
        }
        hook = m_saveHook;
        context = m_saveContext;
    }
    RegistryKey key(toU16(registryKeyPath()));
    for (const Snapshot& entry : entries) {
        if (entry.key == nullptr) {
            continue;
        }
        std::u16string name(entry.key);
        if (entry.type == SettingEntry::Bool) {
            key.setDword(name, entry.boolValue ? 1 : 0);
        } else if (entry.type == SettingEntry::Int) {
            key.setDword(name, static_cast<uint32_t>(entry.intValue));
        } else if (isProtected(entry.id)) {
            // Without a usable key the secret is not written at all, never in the clear.
            std::vector<uint8_t> plain = secretBytes(entry.stringValue);
            std::vector<uint8_t> blob;
            // When encryption fails, this value is not set in this save, and the loop goes on with
            // the other entries.
            if (DataProtection::protect(DataProtection::contextFor(key.path(), name), plain.data(), plain.size(),
                                        blob)) {
                key.setBinary(name, blob);
            }
            DataProtection::wipe(plain.data(), plain.size());
        } else {
            key.setString(name, toU16(entry.stringValue));
        }
    }
    // Called once after the loop, when the values have all been handed to the key.
    key.save();
    // The hook runs last and without the lock, so it can call the store itself. Before
    // registration it is not called.
    if (hook != nullptr && isRegistered()) {
        hook(context);
    }
}

// Appends "[key]value" for each entry that takes part, with no separator between them. As the map
// is sorted by id, a store holding only defaults begins
// "[userZipcode][userGmt]0[userRegion][350]0[40]0".
void SettingsStore::serialize(StringBuffer& out) const {
    ScopedLock hold(m_lock);
    for (int i = 0; i < m_entries.count(); ++i) {
        const SettingEntry* entry = m_entries.valueAt(i);
        // The second test matters for ids 45, 50 and 58, whose rows carry sync 1 although they are
        // secret.
        if (entry->sync != 1 || isProtected(m_entries.keyAt(i))) {
            continue;
        }
        out.append(u'[');
        out.append(entry->key != nullptr ? entry->key : u"");
        out.append(u']');
        if (entry->type == SettingEntry::Bool) {
            out.append(entry->boolValue ? u"1" : u"0");
        } else if (entry->type == SettingEntry::Int) {
            out.append(entry->intValue);
        } else {
            out.append(entry->stringValue);
        }
    }
}

String SettingsStore::storageFolder(const char16_t* kind) const {
    char16_t second = secondCharacter(kind);
    // The second letter picks the group: "thumb" has "h" and reads setting 40, "full" has "u" and
    // reads 39, and other kinds, a null one included, read 38.
    return getString(second == u'a' || second == u'h' ? 40 : second == u'u' ? 39 : 38);
}

String SettingsStore::storageExtraFolder(const char16_t* kind) const {
    char16_t second = secondCharacter(kind);
    return getString(second == u'a' || second == u'd' || second == u'h' ? 43 : second == u'u' ? 42 : 41);
}

void SettingsStore::setStorageExtraFolder(const char16_t* kind, const String& root) {
    char16_t second = secondCharacter(kind);
    int32_t id = second == u'a' || second == u'h' ? 43 : second == u'u' ? 42 : 41;
    // The null key does no harm: these ids come from the defaults table, so their entries already
    // have registry names and the root is saved under them.
    setString(id, root, nullptr, 0);
}

// Hook and context change together under the lock, so save() cannot pair a new hook with an old
// context. The context has to stay valid for as long as the hook is set.
void SettingsStore::setSaveHook(SaveHook hook, void* context) {
    ScopedLock hold(m_lock);
    m_saveHook = hook;
    m_saveContext = context;
}
