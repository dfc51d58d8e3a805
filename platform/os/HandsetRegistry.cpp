#include "platform/os/HandsetRegistry.h"

#include "platform/os/RegistryKey.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One watched value: an inotify descriptor on the registry's folder (the file itself is replaced
// by a rename at every save, so a watch on the file would end with its first replacement), a
// wake-up descriptor that ends the thread, and the value as it was last seen.
struct Watch {
    std::string filePath;  // fixed at the start: the environment is not read on the watch's thread
    std::string fileName;
    std::u16string keyPath;
    std::u16string valueName;
    HandsetRegistry::ChangeCallback callback = nullptr;
    void* context = nullptr;
    int inotify = -1;
    int wake = -1;
    bool present = false;
    std::vector<uint8_t> last;
    std::thread thread;
};

// The value's bytes as the file holds them now; false when the key or value is missing.
bool readValue(const Watch& watch, std::vector<uint8_t>* data) {
    data->clear();
    RegistryFile file;
    if (!RegistryFile::load(watch.filePath, file)) {
        return false;
    }
    const RegistryKeyData* key = file.findKey(watch.keyPath);
    const RegistryValue* value = key != nullptr ? key->find(watch.valueName) : nullptr;
    if (value == nullptr) {
        return false;
    }
    *data = value->data;
    return true;
}

bool namesRegistryFile(const Watch& watch, const inotify_event& event) {
    return event.len > 0 && watch.fileName == event.name;
}

void run(Watch* watch) {
    alignas(inotify_event) char events[4096];
    for (;;) {
        pollfd fds[2] = {{watch->inotify, POLLIN, 0}, {watch->wake, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if (fds[1].revents != 0) {
            return;
        }
        ssize_t got = ::read(watch->inotify, events, sizeof events);
        if (got <= 0) {
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            return;
        }
        bool touched = false;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            touched = touched || namesRegistryFile(*watch, *event) || (event->mask & IN_Q_OVERFLOW) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        if (!touched) {
            continue;
        }
        // A save of some other key replaces the file too: only a change of this value is told.
        std::vector<uint8_t> now;
        bool present = readValue(*watch, &now);
        if (present == watch->present && now == watch->last) {
            continue;
        }
        watch->present = present;
        watch->last = now;
        if (present) {
            watch->callback(now.data(), static_cast<uint32_t>(now.size()), watch->context);
        }
    }
}

void release(Watch* watch) {
    if (watch->inotify >= 0) {
        ::close(watch->inotify);
    }
    if (watch->wake >= 0) {
        ::close(watch->wake);
    }
    delete watch;
}

}  // namespace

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

uintptr_t HandsetRegistry::watchValue(const std::u16string& keyPath, const std::u16string& valueName,
                                      ChangeCallback callback, void* context) {
    if (callback == nullptr) {
        return 0;
    }
    // The folder is made the way a save makes it, so a watch can start before the first save.
    std::string folder = RegistryKey::folderPath();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return 0;
    }
    auto* watch = new Watch;
    watch->filePath = RegistryKey::filePath();
    watch->fileName = watch->filePath.substr(folder.size() + 1);
    watch->keyPath = keyPath;
    watch->valueName = valueName;
    watch->callback = callback;
    watch->context = context;
    watch->inotify = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    watch->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (watch->inotify < 0 || watch->wake < 0 ||
        ::inotify_add_watch(watch->inotify, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE) < 0) {
        release(watch);
        return 0;
    }
    // Only changes after the watch starts are told.
    watch->present = readValue(*watch, &watch->last);
    try {
        watch->thread = std::thread(run, watch);
    } catch (...) {
        release(watch);
        return 0;
    }
    return reinterpret_cast<uintptr_t>(watch);
}

bool HandsetRegistry::closeWatch(uintptr_t handle) {
    if (handle == 0) {
        return false;
    }
    auto* watch = reinterpret_cast<Watch*>(handle);
    uint64_t one = 1;
    if (::write(watch->wake, &one, sizeof one) != static_cast<ssize_t>(sizeof one)) {
        return false;
    }
    watch->thread.join();
    release(watch);
    return true;
}
