#include "platform/os/DataProtection.h"

#include "platform/os/RegistryKey.h"
#include "platform/os/XdgFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t KeySize = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t NonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t TagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
const uint8_t BlobMagic[4] = {'T', 'V', 'P', '1'};
const char AssociatedPrefix[] = "tolvane protected value v1";

// Holds the key and wipes it when it goes out of scope.
struct KeyBytes {
    uint8_t bytes[KeySize];
    ~KeyBytes() { sodium_memzero(bytes, sizeof bytes); }
};

bool ready() {
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

bool readExact(int fd, uint8_t* out, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(fd, out + done, length - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The key file is taken only when it is a regular file of this user that nobody else may read or
// write and that holds exactly one key.
enum class KeyRead { Found, Missing, Unusable };

KeyRead readKey(const std::string& path, KeyBytes& key) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return errno == ENOENT ? KeyRead::Missing : KeyRead::Unusable;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
              (info.st_mode & 0077) == 0 && info.st_size == static_cast<off_t>(KeySize) &&
              readExact(fd, key.bytes, KeySize);
    ::close(fd);
    return ok ? KeyRead::Found : KeyRead::Unusable;
}

// A new key is written to a private temp file and linked into place, so a second process making
// its own key at the same moment either wins or reads ours, and nobody reads half a key.
bool createKey(const std::string& path) {
    if (!XdgFolders::createFolders(RegistryKey::folderPath(), 0700)) {
        return false;
    }
    KeyBytes key;
    randombytes_buf(key.bytes, KeySize);
    std::string temp = path + ".new." + std::to_string(static_cast<long>(getpid()));
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0 && ::write(fd, key.bytes, KeySize) == static_cast<ssize_t>(KeySize) &&
              fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        ok = false;
    }
    unlink(temp.c_str());
    return ok;
}

std::vector<uint8_t> associatedData(const std::string& context) {
    // The prefix with its zero, then the context, appended byte by byte: g++ 12 at -O2 reports a
    // false array-bounds error for the range-insert form.
    std::vector<uint8_t> data;
    data.reserve(sizeof AssociatedPrefix + context.size());
    for (char ch : AssociatedPrefix) {
        data.push_back(static_cast<uint8_t>(ch));
    }
    for (char ch : context) {
        data.push_back(static_cast<uint8_t>(ch));
    }
    return data;
}

void appendUtf8(std::string& out, const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
}

}  // namespace

std::string DataProtection::keyFilePath() { return RegistryKey::folderPath() + "/protection.key"; }

std::string DataProtection::contextFor(const std::u16string& keyPath, const std::u16string& valueName) {
    std::u16string folded = valueName;
    for (char16_t& ch : folded) {
        if (ch >= u'A' && ch <= u'Z') {
            ch = static_cast<char16_t>(ch + 32);
        }
    }
    std::u16string foldedPath = keyPath;
    for (char16_t& ch : foldedPath) {
        if (ch >= u'A' && ch <= u'Z') {
            ch = static_cast<char16_t>(ch + 32);
        }
    }
    std::string context;
    appendUtf8(context, foldedPath);
    context += '\0';
    appendUtf8(context, folded);
    return context;
}

void DataProtection::wipe(void* data, std::size_t length) {
    if (data != nullptr && length > 0) {
        sodium_memzero(data, length);
    }
}

bool DataProtection::protect(const std::string& context, const uint8_t* plain, std::size_t length,
                             std::vector<uint8_t>& blob) {
    blob.clear();
    if (!ready()) {
        return false;
    }
    std::string path = keyFilePath();
    KeyBytes key;
    KeyRead found = readKey(path, key);
    if (found == KeyRead::Missing && createKey(path)) {
        found = readKey(path, key);
    }
    if (found != KeyRead::Found) {
        return false;
    }
    std::vector<uint8_t> ad = associatedData(context);
    blob.resize(sizeof BlobMagic + NonceSize + length + TagSize);
    std::memcpy(blob.data(), BlobMagic, sizeof BlobMagic);
    uint8_t* nonce = blob.data() + sizeof BlobMagic;
    randombytes_buf(nonce, NonceSize);
    unsigned long long written = 0;
    if (crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + NonceSize, &written, plain, length, ad.data(), ad.size(),
                                                   nullptr, nonce, key.bytes) != 0) {
        blob.clear();
        return false;
    }
    blob.resize(sizeof BlobMagic + NonceSize + written);
    return true;
}

bool DataProtection::unprotect(const std::string& context, const std::vector<uint8_t>& blob,
                               std::vector<uint8_t>& plain) {
    wipe(plain.data(), plain.size());
    plain.clear();
    if (!ready() || blob.size() < sizeof BlobMagic + NonceSize + TagSize ||
        std::memcmp(blob.data(), BlobMagic, sizeof BlobMagic) != 0) {
        return false;
    }
    KeyBytes key;
    if (readKey(keyFilePath(), key) != KeyRead::Found) {
        return false;
    }
    std::vector<uint8_t> ad = associatedData(context);
    const uint8_t* nonce = blob.data() + sizeof BlobMagic;
    const uint8_t* sealed = nonce + NonceSize;
    std::size_t sealedLength = blob.size() - sizeof BlobMagic - NonceSize;
    // One spare byte keeps the buffer real for an empty secret.
    plain.resize(sealedLength - TagSize + 1);
    unsigned long long opened = 0;
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(plain.data(), &opened, nullptr, sealed, sealedLength, ad.data(),
                                                   ad.size(), nonce, key.bytes) != 0) {
        wipe(plain.data(), plain.size());
        plain.clear();
        return false;
    }
    plain.resize(opened);
    return true;
}
