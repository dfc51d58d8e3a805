#pragma once
// Stand-ins for the phone layers a desktop lacks: a radio that answers requests on a thread of its
// own, a telephony line that hands over a scripted general information record, a configuration
// processor with a scripted answer, and a display whose orientation and foreground window a test
// sets. Each takes the Linux layer's place while it
// lives and records what the identity library asked of it.
#include "platform/os/DisplayOrientation.h"
#include "platform/os/ProvisioningQuery.h"
#include "platform/os/RadioInterface.h"
#include "platform/os/TelephonyLine.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace phonidtest {

constexpr auto BoundedWait = std::chrono::seconds(5);

class StandInRadio : public RadioInterface::Operations {
public:
    using ResultCallback = RadioInterface::ResultCallback;
    using NotifyCallback = RadioInterface::NotifyCallback;

    // The i-th vendor request over the radio's life is answered with answers[i]: the bytes as data
    // (nullopt: an answer without data); a request beyond the list gets no answer.
    std::vector<std::optional<std::string>> answers;
    // The handles initialize gives out, one per call, 0 when the list has run out.
    std::vector<uintptr_t> handles = {0x5A};
    int32_t closeResult = 0;

    // What initialize was given.
    struct Opened {
        uint32_t port = 0;
        ResultCallback result = nullptr;
        NotifyCallback notify = nullptr;
        uint32_t classes = 0;
        uint32_t param = 0;
    };

    StandInRadio() {
        m_thread = std::thread([this] { run(); });
        RadioInterface::use(this);
    }
    ~StandInRadio() override {
        RadioInterface::use(nullptr);
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_ending = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    uintptr_t initialize(uint32_t port, ResultCallback result, NotifyCallback notify, uint32_t classes,
                         uint32_t param) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_opened.push_back({port, result, notify, classes, param});
        uintptr_t handle = m_opened.size() <= handles.size() ? handles[m_opened.size() - 1] : 0;
        if (handle != 0) {
            m_callbacks[handle] = m_opened.back();
        }
        return handle;
    }

    int32_t vendorRequest(uintptr_t handle, const void* data, uint32_t size) override {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_requests.push_back({handle, std::vector<uint8_t>(bytes, bytes + size)});
        if (m_callbacks.count(handle) == 0) {
            return RadioInterface::NotAvailable;
        }
        int32_t id = static_cast<int32_t>(m_requests.size());
        std::size_t index = m_requests.size() - 1;
        if (index < answers.size()) {
            m_queue.push_back({handle, false, id, answers[index]});
            m_wake.notify_all();
        }
        return id;
    }

    // Like the phone's radio, a close drops the answers not yet given and waits for one being
    // given, so nothing reaches the callback after it.
    int32_t deinitialize(uintptr_t handle) override {
        std::unique_lock<std::mutex> hold(m_lock);
        m_closed.push_back(handle);
        if (m_callbacks.erase(handle) == 0) {
            return RadioInterface::NotAvailable;
        }
        std::erase_if(m_queue, [&](const Job& job) { return job.handle == handle; });
        m_wake.wait(hold, [&] { return m_busy != handle; });
        return closeResult;
    }

    // An unsolicited notification with the text as data, delivered on the radio's thread.
    void notify(uintptr_t handle, const std::string& text) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_queue.push_back({handle, true, 0, text});
        m_wake.notify_all();
    }

    // True once the radio has handed over count answers and notifications.
    bool waitForDeliveries(std::size_t count) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_wake.wait_for(hold, BoundedWait, [&] { return m_delivered >= count; });
    }

    std::vector<Opened> opened() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_opened;
    }
    std::vector<std::pair<uintptr_t, std::vector<uint8_t>>> requests() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }
    std::vector<uintptr_t> closed() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_closed;
    }

private:
    struct Job {
        uintptr_t handle;
        bool notification;
        int32_t requestId;
        std::optional<std::string> data;
    };

    void run() {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_wake.wait(hold, [&] { return m_ending || !m_queue.empty(); });
            if (m_ending) {
                return;
            }
            Job job = m_queue.front();
            m_queue.pop_front();
            Opened callbacks = m_callbacks[job.handle];
            m_busy = job.handle;
            hold.unlock();
            const void* data = job.data ? job.data->data() : nullptr;
            uint32_t size = job.data ? static_cast<uint32_t>(job.data->size()) : 0;
            if (job.notification) {
                if (callbacks.notify != nullptr) {
                    callbacks.notify(0x100, data, size, callbacks.param);
                }
            } else if (callbacks.result != nullptr) {
                callbacks.result(0, job.requestId, data, size, callbacks.param);
            }
            hold.lock();
            m_busy = 0;
            ++m_delivered;
            m_wake.notify_all();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_queue;
    std::map<uintptr_t, Opened> m_callbacks;
    std::vector<Opened> m_opened;
    std::vector<std::pair<uintptr_t, std::vector<uint8_t>>> m_requests;
    std::vector<uintptr_t> m_closed;
    uintptr_t m_busy = 0;
    std::size_t m_delivered = 0;
    bool m_ending = false;
    std::thread m_thread;
};

// The line's general information record with its two numbers laid out after a header, each as
// UTF-16 with its terminating zero; a test then damages the sizes, offsets or bytes as it likes.
inline LineGeneralInfo lineRecord(const std::u16string& serial, const std::u16string& subscriber) {
    LineGeneralInfo info;
    info.record.assign(52, 0xEE);
    auto place = [&](const std::u16string& text, uint32_t* size, uint32_t* offset) {
        *offset = static_cast<uint32_t>(info.record.size());
        *size = static_cast<uint32_t>((text.size() + 1) * sizeof(char16_t));
        info.record.resize(info.record.size() + *size, 0);
        std::memcpy(info.record.data() + *offset, text.data(), text.size() * sizeof(char16_t));
    };
    place(serial, &info.serialNumberSize, &info.serialNumberOffset);
    place(subscriber, &info.subscriberNumberSize, &info.subscriberNumberOffset);
    return info;
}

class StandInLine : public TelephonyLine::Operations {
public:
    // The record the line answers with; nullopt: the line cannot be asked.
    std::optional<LineGeneralInfo> info;

    StandInLine() { TelephonyLine::use(this); }
    ~StandInLine() override { TelephonyLine::use(nullptr); }

    bool generalInfo(const std::u16string& applicationName, LineGeneralInfo* out) override {
        m_asked.push_back(applicationName);
        if (!info) {
            return false;
        }
        *out = *info;
        return true;
    }

    // The application names the line was asked under, one per exchange.
    const std::vector<std::u16string>& asked() const { return m_asked; }

private:
    std::vector<std::u16string> m_asked;
};

class StandInProvisioning : public ProvisioningQuery::Operations {
public:
    // The answered document; nullopt: the processor fails the query.
    std::optional<std::u16string> answer;

    StandInProvisioning() { ProvisioningQuery::use(this); }
    ~StandInProvisioning() override { ProvisioningQuery::use(nullptr); }

    bool query(const std::u16string& document, std::u16string* result) override {
        m_asked.push_back(document);
        if (!answer) {
            *result = u"<half-written";
            return false;
        }
        *result = *answer;
        return true;
    }

    // The documents the processor was given.
    const std::vector<std::u16string>& asked() const { return m_asked; }

private:
    std::vector<std::u16string> m_asked;
};

class StandInDisplay : public DisplayOrientation::Operations {
public:
    using Angle = DisplayOrientation::Angle;

    StandInDisplay() { DisplayOrientation::use(this); }
    ~StandInDisplay() override { DisplayOrientation::use(nullptr); }

    void setWindowOwner(void* window, uint32_t processId) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_owners[window] = processId;
    }
    void setForeground(uint32_t processId) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_foreground = processId;
    }
    // nullopt: the display cannot tell its orientation.
    void setCurrent(std::optional<Angle> angle) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_current = angle;
    }

    uint32_t windowProcessId(void* window) override {
        std::lock_guard<std::mutex> hold(m_lock);
        auto found = m_owners.find(window);
        return found != m_owners.end() ? found->second : 0;
    }
    uint32_t foregroundProcessId() override {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_foreground;
    }
    bool current(Angle* angle) override {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_current) {
            return false;
        }
        *angle = *m_current;
        return true;
    }
    // The display turns, and its orientation is then the new one.
    bool change(Angle angle) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_changes.push_back(angle);
        m_current = angle;
        m_changed.notify_all();
        return true;
    }

    // True once the display has been turned count times.
    bool waitForChanges(std::size_t count) {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, BoundedWait, [&] { return m_changes.size() >= count; });
    }
    std::vector<Angle> changes() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_changes;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<void*, uint32_t> m_owners;
    uint32_t m_foreground = 0;
    std::optional<Angle> m_current;
    std::vector<Angle> m_changes;
};

}  // namespace phonidtest
