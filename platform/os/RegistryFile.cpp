/*
 * Keeps registry keys and values in a text file that is read whole and replaced whole. load turns
 * the file into objects through parse and decodeText, and format with appendText does the reverse.
 * update is the way to change it: under a lock file it loads, runs the caller's change and has
 * replaceFile swap in the new text by a rename. A reader that takes no lock therefore sees either
 * the old file or the new one.
 */
#include "platform/os/RegistryFile.h"

#include "platform/os/FileSync.h"
#include "platform/os/XdgFolders.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes replaceFile stop after the new text is written but before the rename, as a crash there
// would; the old file then stays in force.
std::atomic<bool> s_failBeforeRename{false};

// Begins with '#', so parse skips it, and format writes it afresh each time.
const char FileHeader[] = "# Tolvane registry: [key path], then one \"name\"=type:value line per value\n";

char16_t foldAscii(char16_t ch) {
    return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch;
}

// Bytes that would break a line or a quoted field are written as %XX; so are the bytes of a lone
// surrogate, which keeps the file valid UTF-8 while every UTF-16 text survives the round trip.
bool needsEscape(unsigned char byte) {
    // '%' must be escaped itself, or a literal "%41" in a name would come back as "A".
    return byte < 0x20 || byte == 0x7F || byte == '%' || byte == '"' || byte == '[' || byte == ']';
}

// '[' is 0x5B and becomes "%5B": the high four bits pick '5', the low four 'B'.
void appendEscapedByte(std::string& out, unsigned char byte) {
    static const char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

void appendByte(std::string& out, unsigned char byte, bool forceEscape) {
    if (forceEscape || needsEscape(byte)) {
        appendEscapedByte(out, byte);
    } else {
        out += static_cast<char>(byte);
    }
}

void appendText(std::string& out, const char16_t* units, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t cp = units[i];
        bool lone = false;
        // D83D DE00 joins to 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high half at the end of
        // the text has no partner and falls through to lone.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            lone = true;
        }
        if (cp < 0x80) {
            appendByte(out, static_cast<unsigned char>(cp), false);
        } else if (cp < 0x800) {
            appendByte(out, static_cast<unsigned char>(0xC0 | (cp >> 6)), false);
            appendByte(out, static_cast<unsigned char>(0x80 | (cp & 0x3F)), false);
        } else if (cp < 0x10000) {
            // Lone halves lie in D800 to DFFF and so always take this three-byte branch: D800 is
            // written as "%ED%A0%80". The other multi-byte branches need no forcing.
            appendByte(out, static_cast<unsigned char>(0xE0 | (cp >> 12)), lone);
            appendByte(out, static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)), lone);
            appendByte(out, static_cast<unsigned char>(0x80 | (cp & 0x3F)), lone);
        } else {
            appendByte(out, static_cast<unsigned char>(0xF0 | (cp >> 18)), false);
            appendByte(out, static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F)), false);
            appendByte(out, static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F)), false);
            appendByte(out, static_cast<unsigned char>(0x80 | (cp & 0x3F)), false);
        }
    }
}

int hexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// The reverse of appendText: percent escapes, then UTF-8 in which surrogates may stand alone.
bool decodeText(std::string_view field, std::u16string& out) {
    std::string bytes;
    bytes.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        char ch = field[i];
        if (ch == '%') {
            // Both digits must lie inside the field; "%4" at its end is refused.
            if (i + 2 >= field.size()) {
                return false;
            }
            int high = hexValue(field[i + 1]);
            int low = hexValue(field[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (static_cast<unsigned char>(ch) < 0x20 || ch == '"') {
            return false;
        } else {
            bytes += ch;
        }
    }
    out.clear();
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto b0 = static_cast<unsigned char>(bytes[i]);
        uint32_t cp;
        std::size_t extra;
        uint32_t minimum;
        if (b0 < 0x80) {
            cp = b0;
            extra = 0;
            minimum = 0;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            cp = b0 & 0x1F;
            extra = 1;
            minimum = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            cp = b0 & 0x0F;
            extra = 2;
            minimum = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            cp = b0 & 0x07;
            extra = 3;
            minimum = 0x10000;
        } else {
            return false;
        }
        // The sequence must end within the text; this guards the reads in the loop below.
        if (i + extra >= bytes.size()) {
            return false;
        }
        for (std::size_t k = 1; k <= extra; ++k) {
            auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (b & 0x3F);
        }
        // Refuses overlong forms such as E0 80 80, which would decode to 0, and F4 sequences
        // beyond the last code point. Surrogates are let through on purpose, for the lone halves.
        if (cp < minimum || cp > 0x10FFFF) {
            return false;
        }
        if (cp >= 0x10000) {
            // Splits the code point again: 0x1F600 less 0x10000 is 0xF600, giving D800 + 0x3D and
            // DC00 + 0x200.
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += extra + 1;
    }
    return true;
}

bool parseUnsigned(std::string_view text, uint32_t& value) {
    // Ten digits are enough for 4294967295 and keep the 64-bit total from overflowing.
    if (text.empty() || text.size() > 10) {
        return false;
    }
    uint64_t total = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        total = total * 10 + static_cast<uint64_t>(ch - '0');
    }
    if (total > 0xFFFFFFFFull) {
        return false;
    }
    value = static_cast<uint32_t>(total);
    return true;
}

// One value line: "name"=sz:"text" | "name"=dword:123 | "name"=binary:0a1b
bool parseValueLine(std::string_view line, RegistryValue& value) {
    if (line.size() < 2 || line[0] != '"') {
        return false;
    }
    // A quote within a name is stored as %22, so the next bare quote ends the name.
    std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos || !decodeText(line.substr(1, close - 1), value.name)) {
        return false;
    }
    std::string_view rest = line.substr(close + 1);
    if (rest.empty() || rest[0] != '=') {
        return false;
    }
    rest.remove_prefix(1);
    std::size_t colon = rest.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    std::string_view type = rest.substr(0, colon);
    std::string_view payload = rest.substr(colon + 1);
    value.data.clear();
    if (type == "sz") {
        if (payload.size() < 2 || payload.front() != '"' || payload.back() != '"') {
            return false;
        }
        std::u16string text;
        if (!decodeText(payload.substr(1, payload.size() - 2), text)) {
            return false;
        }
        value.type = RegistryType::String;
        // Data is kept as little-endian UTF-16 with a terminating zero: "A" gives 41 00 00 00. The
        // file leaves the terminator out.
        value.data.reserve((text.size() + 1) * 2);
        for (char16_t unit : text) {
            value.data.push_back(static_cast<uint8_t>(unit & 0xFF));
            value.data.push_back(static_cast<uint8_t>(unit >> 8));
        }
        value.data.push_back(0);
        value.data.push_back(0);
        return true;
    }
    if (type == "dword") {
        uint32_t number;
        if (!parseUnsigned(payload, number)) {
            return false;
        }
        value.type = RegistryType::Dword;
        // Lowest byte first: 513 becomes 01 02 00 00.
        for (int shift = 0; shift < 32; shift += 8) {
            value.data.push_back(static_cast<uint8_t>(number >> shift));
        }
        return true;
    }
    if (type == "binary") {
        // Two digits make a byte, so an odd count is damage. An empty payload is a valid value
        // without data.
        if (payload.size() % 2 != 0) {
            return false;
        }
        value.type = RegistryType::Binary;
        value.data.reserve(payload.size() / 2);
        for (std::size_t i = 0; i < payload.size(); i += 2) {
            int high = hexValue(payload[i]);
            int low = hexValue(payload[i + 1]);
            if (high < 0 || low < 0) {
                return false;
            }
            value.data.push_back(static_cast<uint8_t>(high * 16 + low));
        }
        return true;
    }
    return false;
}

void formatValue(std::string& out, const RegistryValue& value) {
    out += '"';
    appendText(out, value.name.data(), value.name.size());
    out += "\"=";
    // The size test guards the four reads below; a Dword of another length is written as binary.
    if (value.type == RegistryType::Dword && value.data.size() == 4) {
        uint32_t number = 0;
        // Runs from the highest byte down, undoing the little-endian order: 01 02 00 00 gives 513.
        for (int i = 3; i >= 0; --i) {
            number = (number << 8) | value.data[static_cast<std::size_t>(i)];
        }
        out += "dword:" + std::to_string(number);
    } else if (value.type == RegistryType::String) {
        std::u16string text;
        for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
            text += static_cast<char16_t>(value.data[i] | (value.data[i + 1] << 8));
        }
        // Takes off one terminator, which parseValueLine puts back. Further zeros belong to the
        // text and are written as %00.
        if (!text.empty() && text.back() == 0) {
            text.pop_back();
        }
        out += "sz:\"";
        appendText(out, text.data(), text.size());
        out += '"';
    } else {
        static const char digits[] = "0123456789abcdef";
        out += "binary:";
        for (uint8_t byte : value.data) {
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    out += '\n';
}

// write may take less than it was offered, so the loop goes on from where it stopped.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool replaceFile(const std::string& path, const std::string& text) {
    // The temporary file lies beside the target, because rename is atomic only within one
    // filesystem. mkostemp puts the real name into pattern, which the later calls use.
    std::string pattern = path + ".XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The data is synced before the rename; otherwise a power cut could leave the final name on a
    // file whose content never reached the disk.
    bool ok = fchmod(fd, 0600) == 0 && writeAll(fd, text) && FileSync::syncData(fd, pattern);
    // close stands first so that it runs even after a failure, and its own error counts as well.
    ok = (::close(fd) == 0) && ok;
    if (ok && s_failBeforeRename.load()) {
        ok = false;
    }
    if (!ok || rename(pattern.c_str(), path.c_str()) != 0) {
        unlink(pattern.c_str());
        return false;
    }
    // The rename itself is only durable once the folder is.
    FileSync::syncFolderOf(path);
    return true;
}

}  // namespace

// The pointer leads into values, so a later put may change what it shows.
const RegistryValue* RegistryKeyData::find(const std::u16string& name) const {
    for (const RegistryValue& value : values) {
        if (RegistryFile::sameName(value.name, name)) {
            return &value;
        }
    }
    return nullptr;
}

void RegistryKeyData::put(RegistryValue value) {
    for (RegistryValue& existing : values) {
        if (RegistryFile::sameName(existing.name, value.name)) {
            // The stored name keeps its first spelling; type and data are replaced.
            existing.type = value.type;
            existing.data = std::move(value.data);
            return;
        }
    }
    values.push_back(std::move(value));
}

bool RegistryFile::sameName(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded: "Run" equals "RUN", while accented letters must match exactly.
        if (foldAscii(a[i]) != foldAscii(b[i])) {
            return false;
        }
    }
    return true;
}

const RegistryKeyData* RegistryFile::findKey(const std::u16string& path) const {
    for (const RegistryKeyData& key : m_keys) {
        if (sameName(key.path, path)) {
            return &key;
        }
    }
    return nullptr;
}

// Unlike findKey this adds a missing key, so parse can use it for each header line, and a key that
// appears twice ends up as one.
RegistryKeyData& RegistryFile::key(const std::u16string& path) {
    for (RegistryKeyData& key : m_keys) {
        if (sameName(key.path, path)) {
            return key;
        }
    }
    m_keys.push_back(RegistryKeyData{path, {}});
    return m_keys.back();
}

RegistryFile RegistryFile::parse(std::string_view text) {
    RegistryFile file;
    // The key that value lines go to. It is taken anew from key() at each header, so it is not
    // used after another key has been added.
    RegistryKeyData* current = nullptr;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still taken, and text then becomes empty, which ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] == '[') {
            std::u16string path;
            if (line.size() >= 2 && line.back() == ']' && decodeText(line.substr(1, line.size() - 2), path)) {
                current = &file.key(path);
            } else {
                // Values under a damaged key line must not land in the key before it.
                current = nullptr;
            }
            continue;
        }
        RegistryValue value;
        // Values before the first key and lines that do not parse are skipped without failing the
        // rest. For a repeated name the last line wins.
        if (current != nullptr && parseValueLine(line, value)) {
            current->put(std::move(value));
        }
    }
    return file;
}

std::string RegistryFile::format() const {
    std::string out = FileHeader;
    for (const RegistryKeyData& key : m_keys) {
        out += '[';
        appendText(out, key.path.data(), key.path.size());
        out += "]\n";
        for (const RegistryValue& value : key.values) {
            formatValue(out, value);
        }
    }
    return out;
}

bool RegistryFile::load(const std::string& path, RegistryFile& out) {
    out = RegistryFile();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // A missing file is an empty registry and counts as success, which lets update create the
        // first one. Other errors must not look like that, or update would write over a file it
        // could not read.
        return errno == ENOENT;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > MaxFileSize) {
        ::close(fd);
        return false;
    }
    std::string text;
    char buffer[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        // Checked again while reading, since the file may have grown after fstat.
        if (text.size() > MaxFileSize) {
            ok = false;
            break;
        }
    }
    ::close(fd);
    if (ok) {
        out = parse(text);
    }
    return ok;
}

bool RegistryFile::update(const std::string& path, const std::function<void(RegistryFile&)>& change) {
    if (!XdgFolders::createFolders(folderOf(path), 0700)) {
        return false;
    }
    // The lock has its own file because the rename gives the registry path a new inode; a lock on
    // the old one would not hold off a process that opens the new one.
    std::string lockPath = path + ".lock";
    int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd < 0) {
        return false;
    }
    int locked;
    do {
        // Waits without limit for other writers. change runs while this is held, so it must not
        // call update for the same path: that call would wait on this lock for good.
        locked = flock(lockFd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    bool ok = false;
    if (locked == 0) {
        RegistryFile file;
        // The file is read only once the lock is held, so the change builds on what the last
        // writer stored. If loading fails, nothing is written.
        if (load(path, file)) {
            change(file);
            ok = replaceFile(path, file.format());
        }
    }
    ::close(lockFd);  // releases the lock
    return ok;
}

void RegistryFile::setFailBeforeRename(bool fail) { s_failBeforeRename.store(fail); }
