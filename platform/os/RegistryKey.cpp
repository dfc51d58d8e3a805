/*
 * Holds a private copy of one registry key beside a list of values changed since it was opened.
 * The constructor fills the copy from disk, and the queries answer from it without touching the
 * file again. The setters encode their argument as bytes and go through set, which updates both
 * the copy and the list. save then replays the list onto the file's current content.
 */
#include "platform/os/RegistryKey.h"

#include "platform/os/XdgFolders.h"

#include <cstring>

RegistryKey::RegistryKey(std::u16string path) : m_path(std::move(path)) {
    RegistryFile file;
    m_open = RegistryFile::load(filePath(), file);
    if (const RegistryKeyData* key = file.findKey(m_path)) {
        m_values = *key;
    }
    // Set after the copy, so the key carries the caller's spelling even when the file spells the
    // path in another case or has no such key.
    m_values.path = m_path;
}

std::string RegistryKey::folderPath() { return XdgFolders::configHome() + "/tolvane"; }

std::string RegistryKey::filePath() { return folderPath() + "/registry"; }

bool RegistryKey::query(const std::u16string& name, RegistryType* type, void* data, uint32_t* size) const {
    const RegistryValue* value = m_open ? m_values.find(name) : nullptr;
    if (value == nullptr) {
        return false;
    }
    if (type != nullptr) {
        *type = value->type;
    }
    // size is read as the capacity before it is overwritten with the real length, so a caller
    // whose buffer was too small learns how much to provide. For a missing value it stays
    // untouched.
    uint32_t capacity = *size;
    *size = static_cast<uint32_t>(value->data.size());
    if (value->data.size() > capacity) {
        return false;
    }
    if (data != nullptr && !value->data.empty()) {
        std::memcpy(data, value->data.data(), value->data.size());
    }
    return true;
}

bool RegistryKey::queryDword(const std::u16string& name, uint32_t* value) const {
    // The zeroes fill in for a short value: a single stored byte 05 reads as 5. A value longer
    // than four bytes fails, and the caller's word keeps its old content.
    uint8_t bytes[4] = {0, 0, 0, 0};
    uint32_t size = sizeof bytes;
    if (!query(name, nullptr, bytes, &size)) {
        return false;
    }
    *value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
             (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return true;
}

namespace {

void decodeText(const std::vector<uint8_t>& bytes, std::u16string* text) {
    text->clear();
    // Stopping at i + 1 drops an odd last byte: 41 00 42 decodes to "A".
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char16_t unit = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
        if (unit == 0) {
            break;
        }
        *text += unit;
    }
}

}  // namespace

bool RegistryKey::queryString(const std::u16string& name, std::u16string* text, uint32_t bufferBytes) const {
    const RegistryValue* value = m_open ? m_values.find(name) : nullptr;
    if (value == nullptr || value->data.size() > bufferBytes) {
        return false;
    }
    decodeText(value->data, text);
    return true;
}

bool RegistryKey::queryText(const std::u16string& name, std::u16string* text) const {
    const RegistryValue* value = m_open ? m_values.find(name) : nullptr;
    if (value == nullptr) {
        return false;
    }
    decodeText(value->data, text);
    return true;
}

bool RegistryKey::queryBinary(const std::u16string& name, std::vector<uint8_t>* data) const {
    const RegistryValue* value = m_open ? m_values.find(name) : nullptr;
    if (value == nullptr) {
        return false;
    }
    *data = value->data;
    return true;
}

bool RegistryKey::valueType(const std::u16string& name, RegistryType* type) const {
    const RegistryValue* value = m_open ? m_values.find(name) : nullptr;
    if (value == nullptr) {
        return false;
    }
    *type = value->type;
    return true;
}

void RegistryKey::set(RegistryValue value) {
    // Copies value, because the loop below still needs its name and then moves it into the list.
    m_values.put(value);
    for (RegistryValue& change : m_changes) {
        // A name has one pending entry, so setting it twice before a save writes just the later
        // value.
        if (RegistryFile::sameName(change.name, value.name)) {
            change = std::move(value);
            return;
        }
    }
    m_changes.push_back(std::move(value));
}

void RegistryKey::setDword(const std::u16string& name, uint32_t value) {
    RegistryValue entry{name, RegistryType::Dword, {}};
    // Lowest byte first, as queryDword reads it: 0x01020304 is stored as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8) {
        entry.data.push_back(static_cast<uint8_t>(value >> shift));
    }
    set(std::move(entry));
}

void RegistryKey::setString(const std::u16string& name, const std::u16string& text) {
    RegistryValue entry{name, RegistryType::String, {}};
    entry.data.reserve((text.size() + 1) * 2);
    for (char16_t unit : text) {
        entry.data.push_back(static_cast<uint8_t>(unit & 0xFF));
        entry.data.push_back(static_cast<uint8_t>(unit >> 8));
    }
    entry.data.push_back(0);
    entry.data.push_back(0);
    set(std::move(entry));
}

void RegistryKey::setBinary(const std::u16string& name, const std::vector<uint8_t>& data) {
    set(RegistryValue{name, RegistryType::Binary, data});
}

bool RegistryKey::save() {
    if (!m_open) {
        return false;
    }
    bool ok = RegistryFile::update(filePath(), [this](RegistryFile& file) {
        RegistryKeyData& key = file.key(m_path);
        for (const RegistryValue& change : m_changes) {
            key.put(change);
        }
    });
    // After a failed update the changes stay pending, so a later save tries them again.
    if (ok) {
        m_changes.clear();
    }
    return ok;
}
