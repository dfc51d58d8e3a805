#include "platform/net/NetworkError.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/core/StringBuffer.h"
#include "platform/core/Utf8.h"

namespace {

constexpr int CouldNotConnectText = 2259;

// Never destroyed: workers may record an error while the process exits.
std::mutex& recordLock() {
    static auto* lock = new std::mutex;
    return *lock;
}

NetworkErrorRecord& record() {
    static auto* value = new NetworkErrorRecord;
    return *value;
}

std::atomic<bool> s_online{true};

}  // namespace

std::int64_t networkTickCount() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void recordNetworkError(int code, const String& context) {
    std::lock_guard<std::mutex> hold(recordLock());
    record().code = code;
    record().context = context;
    record().tick = networkTickCount();
}

NetworkErrorRecord lastNetworkError() {
    std::lock_guard<std::mutex> hold(recordLock());
    return record();
}

String lastNetworkErrorText() {
    NetworkErrorRecord last = lastNetworkError();
    if (last.code == 0) {
        return String();
    }
    StringBuffer text;
    text.appendResource(CouldNotConnectText);
    text.append(u'(');
    text.append(last.context);
    text.append(u':');
    text.append(static_cast<std::int32_t>(last.code));
    text.append(u')');
    return text.toString();
}

void showConnectionErrorReport(int status) {
    std::fprintf(stderr, "tolvane: the network is not available (status 0x%x)\n",
                 static_cast<unsigned>(status));
}

bool isNetworkOnline() {
    return s_online.load(std::memory_order_relaxed);
}

void setNetworkOnline(bool online) {
    s_online.store(online, std::memory_order_relaxed);
}
