#pragma once
// One key of the user's registry file ($XDG_CONFIG_HOME/tolvane/registry), opened for reading
// and writing typed values the way the phone's registry calls work: reads come from the file as it
// was when the key was opened, writes collect in the key and reach the file together at save.
#include "platform/os/RegistryFile.h"

#include <cstdint>
#include <string>
#include <vector>

class RegistryKey {
public:
    // Opens (and, at the first save, creates) the key of that path. A missing file is an empty
    // key; a file that cannot be read leaves the key closed: nothing is read and save fails.
    explicit RegistryKey(std::u16string path);

    bool isOpen() const { return m_open; }
    const std::u16string& path() const { return m_path; }

    // The raw query: copies the value's bytes into data when they fit size bytes, sets size to
    // the value's length; false for a missing value or one that does not fit.
    bool query(const std::u16string& name, RegistryType* type, void* data, uint32_t* size) const;
    // Reads up to four bytes into a zeroed word, whatever the value's type.
    bool queryDword(const std::u16string& name, uint32_t* value) const;
    // Reads the value as UTF-16 text with its terminating zero into a buffer of bufferBytes: a
    // value that does not fit fails (a 1024-byte buffer holds at most 511 characters).
    bool queryString(const std::u16string& name, std::u16string* text, uint32_t bufferBytes) const;
    // The whole value as UTF-16 text up to its first zero, however long it is.
    bool queryText(const std::u16string& name, std::u16string* text) const;
    bool queryBinary(const std::u16string& name, std::vector<uint8_t>* data) const;
    bool valueType(const std::u16string& name, RegistryType* type) const;

    void setDword(const std::u16string& name, uint32_t value);
    void setString(const std::u16string& name, const std::u16string& text);
    void setBinary(const std::u16string& name, const std::vector<uint8_t>& data);

    // Writes the values set since the key was opened into the file, keeping every other key and
    // value as the file holds them now. False when the file could not be replaced.
    bool save();

    static std::string folderPath();
    static std::string filePath();

private:
    void set(RegistryValue value);

    std::u16string m_path;
    bool m_open = false;
    RegistryKeyData m_values;
    std::vector<RegistryValue> m_changes;
};
