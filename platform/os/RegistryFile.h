#pragma once
// The per-user registry file that stands in for the phone's registry: keys by path, typed values
// by name (both compared without regard to ASCII case). This class is the file's content and its
// text form; RegistryKey is what the settings code uses. Saving replaces the whole file through a
// temp file in the same folder, so readers see the old file or the new one, never half of one.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class RegistryType : uint32_t {
    String = 1,  // UTF-16 text with its terminating zero
    Binary = 3,
    Dword = 4,   // four bytes, least significant first
};

struct RegistryValue {
    std::u16string name;
    RegistryType type = RegistryType::Binary;
    std::vector<uint8_t> data;
};

struct RegistryKeyData {
    std::u16string path;
    std::vector<RegistryValue> values;

    const RegistryValue* find(const std::u16string& name) const;
    // Replaces the value of that name or adds it at the end.
    void put(RegistryValue value);
};

class RegistryFile {
public:
    // Reads the text form; a damaged line is skipped, never fatal.
    static RegistryFile parse(std::string_view text);
    std::string format() const;

    const RegistryKeyData* findKey(const std::u16string& path) const;
    RegistryKeyData& key(const std::u16string& path);
    const std::vector<RegistryKeyData>& keys() const { return m_keys; }

    // True when the two names are equal once ASCII letters are folded to lower case.
    static bool sameName(const std::u16string& a, const std::u16string& b);

    // Reads the file at path; a missing file is an empty registry. False when it exists but
    // cannot be read (or is too large to be ours), in which case out is left empty.
    static bool load(const std::string& path, RegistryFile& out);

    // Under an exclusive lock on path + ".lock": reads the file, lets change edit it and writes it
    // back through a temp file, fsync and rename. False when anything fails; the file on disk is
    // then the one from before. The folder is created (0700) when missing.
    static bool update(const std::string& path, const std::function<void(RegistryFile&)>& change);

    // Test seam: makes the next updates fail just before the rename.
    static void setFailBeforeRename(bool fail);

    static constexpr std::size_t MaxFileSize = 4u << 20;

private:
    std::vector<RegistryKeyData> m_keys;
};
