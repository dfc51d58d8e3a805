/*
 * Each operation of the interface ends in the private call(), which logs it, wakes waiting tests,
 * waits at a gate if there is one and then returns the scripted number, or 1 if none is set. The
 * test and the engine's threads meet in State, whose mutex guards all of it. Gates have to be
 * closed before the task is posted, since an operation looks for its gate only once, on entry.
 */
#pragma once
// A server stand-in for the engine tests: records every operation with its main text, returns
// scripted results and can hold an operation on a gate until the test opens it.
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "data/engine/Engine.h"
#include "data/engine/ServerApi.h"
#include "platform/core/Utf8.h"

class FakeServerApi : public ServerApi {
public:
    // A scripted result that throws an error other than the program's own.
    static constexpr int ThrowsOutOfMemory = -1000;

    // One log entry keeps one text, one number and one flag; further arguments of an operation are
    // dropped.
    struct Call {
        std::string op;
        std::string text;
        double id = 0;
        bool flag = false;
    };

    // Shared with the test, which keeps a pointer after the engine took ownership.
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<Call> calls;
        // Keyed by the operation's name; an operation without an entry returns 1.
        std::map<std::string, int> results;
        std::map<std::string, bool> gates;  // op -> open
        // Counts entries from the start and never goes back, so waiting for a second entry needs n
        // = 2.
        std::map<std::string, int> entered;
        // Ops whose reply is the server's refusal (its error document).
        std::map<std::string, bool> refused;

        // Counts operations that have entered, including those still held at a gate, because the
        // log is written before the wait.
        int count(const std::string& op) {
            std::lock_guard<std::mutex> hold(lock);
            int n = 0;
            for (const Call& call : calls) {
                n += call.op == op ? 1 : 0;
            }
            return n;
        }
        // Stops later entries only. An operation that has passed this point is not caught.
        void hold(const std::string& op) {
            std::lock_guard<std::mutex> guard(lock);
            gates[op] = false;
        }
        void release(const std::string& op) {
            std::lock_guard<std::mutex> guard(lock);
            gates[op] = true;
            // Held operations and waitEntered share this condition variable, so waking just one
            // thread could wake the wrong one.
            changed.notify_all();
        }
        void releaseAll() {
            std::lock_guard<std::mutex> guard(lock);
            // Opens the gates known at this moment; a later hold closes its gate again.
            for (auto& gate : gates) {
                gate.second = true;
            }
            changed.notify_all();
        }
        // Waits (bounded) until the op was entered n times.
        bool waitEntered(const std::string& op, int n = 1) {
            std::unique_lock<std::mutex> guard(lock);
            // Returns false when the five seconds run out. The lookup adds a zero for an operation
            // that has not run yet.
            return changed.wait_for(guard, std::chrono::seconds(5), [&] { return entered[op] >= n; });
        }
    };

    explicit FakeServerApi(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    // Each operation passes its own method name as the key, so that is the name a test uses for
    // results, gates and counts.
    int updateFeeds(Engine&) override { return call("updateFeeds"); }
    int changeFeeds(Engine&, const String& text, double id) override { return call("changeFeeds", text, id); }
    int addFeed(Engine&, const String& a, const String&, double id) override { return call("addFeed", a, id); }
    int updateFeedType(Engine&, const String& a, const String&, double id) override {
        return call("updateFeedType", a, id);
    }
    int deleteFeed(Engine&, const String& text) override { return call("deleteFeed", text); }
    int updateFolderFeeds(Engine&, double id) override { return call("updateFolderFeeds", String(), id); }
    int renameFeed(Engine&, const String& name, double id) override { return call("renameFeed", name, id); }
    int addFolder(Engine&, const String& text) override { return call("addFolder", text); }
    int deleteCategory(Engine&, const String& text) override { return call("deleteCategory", text); }
    int renameCategory(Engine&, const String& name, double id) override { return call("renameCategory", name, id); }
    int addFolderWithId(Engine&, const String& name, double id, bool flag) override {
        return call("addFolderWithId", name, id, flag);
    }
    int clipArticle(Engine&, const String& text) override { return call("clipArticle", text); }
    int browseCategory(Engine&, const String& text) override { return call("browseCategory", text); }
    int browseCategoryFeeds(Engine&, const String& text) override { return call("browseCategoryFeeds", text); }
    int searchFeeds(Engine&, const String& text, bool byAddress) override {
        return call("searchFeeds", text, 0, byAddress);
    }
    int fetchContent(Engine&, double articleId, double, const String& link, const String&) override {
        return call("fetchContent", link, articleId);
    }
    // The size is logged in the id field: a thumbnail of size 80 appears with id 80.
    int fetchThumbnail(Engine&, const String& url, int size) override { return call("fetchThumbnail", url, size); }
    int fetchImage(Engine&, const String& url, int size) override { return call("fetchImage", url, size); }
    int fetchAds(Engine&, double id, const String& w, const String&) override { return call("fetchAds", w, id); }
    int reportAd(Engine&, const String& a, const String&, const String&, const String&) override {
        return call("reportAd", a);
    }
    int acknowledge(Engine&, const String& text) override { return call("acknowledge", text); }
    int postEmptyResult(Engine&, double id) override { return call("postEmptyResult", String(), id); }
    int fetchAdImage(Engine&, const String& text, int size) override { return call("fetchAdImage", text, size); }
    int fetchFavicon(Engine&, const String& urls, double batch) override { return call("fetchFavicon", urls, batch); }
    int refreshClient(Engine&) override { return call("refreshClient"); }
    int requestDefaults(Engine&, const String& text) override { return call("requestDefaults", text); }
    int registerUser(Engine&) override { return call("registerUser"); }
    int createUser(Engine&, const String& email, bool own, const String&) override {
        return call("createUser", email, 0, own);
    }
    int mailArticle(Engine& engine, bool flag, double id, const String& address, const String&,
                    const String&) override {
        // call() has released the lock by the time it returns, so it can be taken again below. The
        // refusal is noted after the gate and leaves the result as it was.
        int result = call("mailArticle", address, id, flag);
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (m_state->refused["mailArticle"]) {
            // Runs with the lock held, so the engine must not come back into an operation of this
            // object from here; that would deadlock.
            engine.noteServerRefusal();
        }
        return result;
    }
    int mailLink(Engine&, bool flag, double id, const String& address, const String&, const String&) override {
        return call("mailLink", address, id, flag);
    }
    int postToDelicious(Engine&, const String& title, const String&, const String&, const String&,
                        bool noShare) override {
        return call("postToDelicious", title, 0, noShare);
    }
    int listDelicious(Engine&) override { return call("listDelicious"); }
    int requestFacebookPermissions(Engine&) override { return call("requestFacebookPermissions"); }
    int requestFacebookKey(Engine&) override { return call("requestFacebookKey"); }
    int postToFacebook(Engine&, const String& title, const String&) override { return call("postToFacebook", title); }
    int postToTwitter(Engine&, const String& message, const String&) override { return call("postToTwitter", message); }

private:
    int call(const std::string& op, const String& text = String(), double id = 0, bool flag = false) {
        std::unique_lock<std::mutex> guard(m_state->lock);
        // Logging and counting come before the wait, so that a test can see that a held operation
        // has arrived.
        m_state->calls.push_back({op, toUtf8(text), id, flag});
        ++m_state->entered[op];
        m_state->changed.notify_all();
        auto gate = m_state->gates.find(op);
        if (gate != m_state->gates.end()) {
            // The wait gives up the lock while it sleeps, which lets the test open the gate and
            // other operations run. The gate is looked up by name each time, and once opened it
            // stays open for later calls.
            m_state->changed.wait(guard, [&] { return m_state->gates[op]; });
        }
        // Read only after the gate, so a test can still change the result of an operation it is
        // holding.
        auto result = m_state->results.find(op);
        if (result != m_state->results.end() && result->second == ThrowsOutOfMemory) {
            // Leaving by the exception releases the lock too, so other operations are not blocked.
            throw std::bad_alloc();
        }
        return result == m_state->results.end() ? 1 : result->second;
    }

    // Shared ownership keeps the state alive for whichever of the test and the engine lets go
    // last.
    std::shared_ptr<State> m_state;
};
