/*
 * Reads a whole file into a heap buffer owned by the object, and builds absolute UTF-16 paths for
 * callers to open. Opening first drops the previous buffer, converts the path to UTF-8, checks the
 * opened descriptor and then reads until the expected size or the end of data. The new buffer
 * reaches the members only at the end, so a failed open leaves the object empty. Path resolution
 * touches no object state and writes the caller's buffer only once the result is known to fit.
 */
#include "platform/graphics/ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

namespace {

// UTF-16 to UTF-8 for the file system; unpaired surrogates become U+FFFD.
std::string toUtf8(const char16_t* text) {
    std::string out;
    for (const char16_t* p = text; *p != 0; ++p) {
        uint32_t c = *p;
        // Looking at p[1] stays inside the string, since at worst it is the terminator, which is
        // no low surrogate. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written below as
        // F0 9F 98 80.
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

size_t length16(const char16_t* text) {
    size_t n = 0;
    while (text[n] != 0) {
        ++n;
    }
    return n;
}

}  // namespace

GraphicsResult ImageFile::open(const char16_t* path) {
    // Pointers obtained from data() before this call become invalid even if the open then fails.
    close();
    if (path == nullptr) {
        return E_INVALIDARG;
    }
    std::string name;
    try {
        name = toUtf8(path);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return SURFACE_E_FILE;
    }
    struct stat info;
    // A directory can also be opened read-only, so the type is checked on the descriptor itself.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return SURFACE_E_FILE;
    }
    size_t size = static_cast<size_t>(info.st_size);
    // malloc(0) may return null, which would look like exhausted memory; an empty file therefore
    // gets one byte and succeeds with size 0.
    uint8_t* data = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (data == nullptr) {
        ::close(fd);
        return E_OUTOFMEMORY;
    }
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;  // the file shrank while being read: decode what is there
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    m_data = data;
    m_size = done;
    return 0;
}

void ImageFile::close() {
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
}

GraphicsResult resolveModulePath(char16_t* buffer, const char16_t* path, size_t capacity) {
    if (buffer == nullptr || path == nullptr || capacity == 0) {
        return E_INVALIDARG;
    }
    size_t pathLength = length16(path);
    if (path[0] == u'/') {
        if (pathLength + 1 > capacity) {
            return E_INVALIDARG;
        }
        for (size_t i = 0; i <= pathLength; ++i) {
            buffer[i] = path[i];
        }
        return 0;
    }
    char module[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", module, sizeof module - 1);
    if (n <= 0) {
        return SURFACE_E_FILE;
    }
    module[n] = 0;
    ssize_t slash = n - 1;
    while (slash >= 0 && module[slash] != '/') {
        --slash;
    }
    if (slash < 0) {
        return SURFACE_E_FILE;
    }
    // The folder is plain bytes from the kernel; take it as UTF-8.
    std::u16string folder;
    try {
        for (ssize_t i = 0; i <= slash;) {
            unsigned char c = static_cast<unsigned char>(module[i]);
            uint32_t code = c;
            // The lead byte tells how many continuation bytes follow. C3 A9 has one: 3 shifted
            // left by 6, or 0x29, gives 0xE9.
            int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
            code = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
            ++i;
            for (int k = 0; k < extra && i <= slash; ++k, ++i) {
                code = (code << 6) | (static_cast<unsigned char>(module[i]) & 0x3F);
            }
            if (code >= 0x10000) {
                code -= 0x10000;
                folder += static_cast<char16_t>(0xD800 + (code >> 10));
                folder += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
            } else {
                folder += static_cast<char16_t>(code);
            }
        }
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // The folder keeps its trailing slash, so no separator is added: "/opt/app/" and "a.png" need
    // 9 + 5 + 1 = 15 characters.
    if (folder.size() + pathLength + 1 > capacity) {
        return E_INVALIDARG;
    }
    size_t at = 0;
    for (char16_t c : folder) {
        buffer[at++] = c;
    }
    for (size_t i = 0; i <= pathLength; ++i) {
        buffer[at++] = path[i];
    }
    return 0;
}
