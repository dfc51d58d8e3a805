#pragma once
// The reader's own user interface for the frame: the root controller (with the engine the setup
// describes), the main screen and the splash screen. The root is made once and never deleted;
// the frame owns and deletes the two screens.
#include <functional>
#include <memory>

#include "data/engine/Engine.h"
#include "platform/app/AppRootFactory.h"

class MainController;
class TabPageMaker;

class ReaderRootFactory : public AppRootFactory {
public:
    // makeEngine is asked once, when the root is made; it must give an engine. pages makes the
    // main screen's tab pages and must outlive the run; null gives a main screen without tabs.
    ReaderRootFactory(std::function<std::unique_ptr<Engine>()> makeEngine, TabPageMaker* pages);
    ~ReaderRootFactory() override = default;

    AppRoot* createRoot(ReaderApp& app) override;
    AppInputTarget* createMainScreen(ReaderApp& app, AppRoot& root) override;
    AppInputTarget* createSplashScreen(ReaderApp& app, AppRoot& root) override;

    // Null before createRoot.
    MainController* controller() const { return m_controller; }

private:
    std::function<std::unique_ptr<Engine>()> m_makeEngine;
    TabPageMaker* m_pages;
    MainController* m_controller = nullptr;  // never deleted
};
