#pragma once
// The reader's own user interface over the headless window: the frame with a manual clock, the
// root controller with an engine on a fake server (in the test's own folders), and tab pages
// that only record what the main screen asks of them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/engine/Engine.h"
#include "data/engine/EngineQueue.h"
#include "data/engine/EngineTask.h"
#include "data/engine/PresenceSource.h"
#include "data/store/FolderEntry.h"
#include "platform/app/ManualClock.h"
#include "platform/app/ReaderApp.h"
#include "platform/core/Callback.h"
#include "platform/core/Utf8.h"
#include "platform/net/NetworkError.h"
#include "platform/os/HeadlessWindow.h"
#include "platform/services/SettingsStore.h"
#include "tests/data/engine/FakeServerApi.h"
#include "ui/screens/MainController.h"
#include "ui/screens/MainScreen.h"
#include "ui/screens/ReaderRootFactory.h"
#include "ui/screens/TabPageMaker.h"
#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/StyledElement.h"
#include "ui/toolkit/Tab.h"
#include "ui/toolkit/TabBar.h"
#include "ui/toolkit/TabButton.h"
#include "ui/toolkit/TabStrip.h"

#include <condition_variable>
#include <functional>
#include <mutex>

class QuietPresence : public PresenceSource {
public:
    bool addresses(std::vector<HostAddress>& out, int& error) override {
        out = {HostAddress::ipv4(10, 0, 0, 2)};
        error = 0;
        return true;
    }
    bool waitForChange() override {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_stopped; });
        return false;
    }
    void stop() override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopped = true;
        m_changed.notify_all();
    }
    bool serverIsLocal() override { return false; }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stopped = false;
};

// A tab page that records its selection and the button it was given.
class FakeTabPage : public DelegatingController, public Tab {
public:
    FakeTabPage(Controller* owner, std::string name, std::vector<std::string>& log)
        : m_owner(owner), m_name(std::move(name)), m_log(log), m_page(std::make_unique<StyledElement>()) {
        setElement(m_page.get());
    }
    ~FakeTabPage() override { m_log.push_back(m_name + " deleted" + (onDelete ? onDelete() : std::string())); }

    Controller* getDelegate() override { return m_owner; }
    Controller* controller() override { return this; }
    void select() override {}
    void deselect() override {}
    void onShown() override { m_log.push_back(m_name + " shown"); }
    void onHidden() override { m_log.push_back(m_name + " hidden"); }

    const std::string& name() const { return m_name; }
    TabButton* button = nullptr;
    Callback* close = nullptr;
    // Appended to the deletion's log line.
    std::function<std::string()> onDelete;

private:
    Controller* m_owner;
    std::string m_name;
    std::vector<std::string>& m_log;
    std::unique_ptr<StyledElement> m_page;
};

class FakeTabPages : public TabPageMaker {
public:
    Tab* makeFeedTab(MainScreen& owner, ArticleOpener&, const FolderEntry& entry) override {
        return add(new FakeTabPage(&owner, "feed " + toUtf8(entry.name()), log));
    }
    Tab* makeGroupTab(MainScreen& owner, ArticleOpener&, const FolderEntry& entry) override {
        return add(new FakeTabPage(&owner, "group " + toUtf8(entry.name()), log));
    }
    Tab* makeSavedTab(MainScreen& owner, ArticleOpener&, double) override {
        return add(new FakeTabPage(&owner, "saved", log));
    }
    Tab* makeConfigureTab(MainScreen& owner) override { return add(new FakeTabPage(&owner, "configure", log)); }
    Tab* makeNewVersionTab(const String& version, MainScreen& owner, Callback* close) override {
        FakeTabPage* page = new FakeTabPage(&owner, "new version " + toUtf8(version), log);
        page->close = close;
        newVersionPages.push_back(std::make_unique<NewVersionPage>(page));
        return add(page);
    }
    void setTabButton(Tab* page, TabButton* button) override { static_cast<FakeTabPage*>(page)->button = button; }

    std::vector<std::string> log;
    int made = 0;
    std::function<std::string()> onDelete;
    // The main screen keeps no hold on these: the test deletes them (and their close callbacks).
    struct NewVersionPage {
        explicit NewVersionPage(FakeTabPage* page) : page(page) {}
        ~NewVersionPage() {
            delete page->close;
            delete page;
        }
        FakeTabPage* page;
    };
    std::vector<std::unique_ptr<NewVersionPage>> newVersionPages;

private:
    Tab* add(FakeTabPage* page) {
        ++made;
        page->onDelete = onDelete;
        return page;
    }
};

// The caption of every button the bar holds, in order.
inline std::vector<std::string> tabCaptions(MainScreen& screen) {
    std::vector<std::string> captions;
    TabStrip* strip = screen.tabBar().strip();
    for (int i = 0; i < strip->childCount(); ++i) {
        captions.push_back(toUtf8(static_cast<TabButton*>(strip->childAt(i))->caption()));
    }
    return captions;
}

struct ScreensHarness {
    explicit ScreensHarness(int32_t width = 240, int32_t height = 320)
        : window(width, height),
          factory([this] { return makeEngine(); }, &pages) {
        setNetworkOnline(true);
        AppConfig config;
        config.title = String(u"The Pellagrin");
        app = std::make_unique<ReaderApp>(config, window, factory, clock);
    }

    ~ScreensHarness() {
        server->releaseAll();
        app.reset();
        // The reader never deletes its root; a test does, so its engine's threads end here.
        delete factory.controller();
    }

    std::unique_ptr<Engine> makeEngine() {
        EngineSetup setup;
        setup.server = std::make_unique<FakeServerApi>(server);
        setup.presence = std::make_shared<QuietPresence>();
        setup.databaseFolder = databaseFolder;
        return std::make_unique<Engine>(std::move(setup));
    }

    // The root without the frame's start-up (no engine threads, nothing pushed).
    MainController& makeRoot() {
        factory.createRoot(*app);
        return *factory.controller();
    }

    static void registerUser(const char16_t* name = u"reader") {
        settings().setString(0, String(name), u"10", 0);
    }

    // The types of the tasks waiting in the workers' queue, taken out of it.
    std::vector<int32_t> takeQueuedTypes() {
        std::vector<int32_t> types;
        for (auto& task : factory.controller()->engine().queue()->takePending()) {
            types.push_back(task->type);
        }
        return types;
    }

    HeadlessWindow window;
    ManualClock clock{5000};
    std::shared_ptr<FakeServerApi::State> server = std::make_shared<FakeServerApi::State>();
    String databaseFolder;
    FakeTabPages pages;
    ReaderRootFactory factory;
    std::unique_ptr<ReaderApp> app;
};
