/*
 * Creates the root controller on the first call that yields an engine and returns that same
 * controller's root on later calls. Both screens are built on the controller, so createRoot has to
 * succeed before either can be made; until then their methods return null.
 */
#include "ui/screens/ReaderRootFactory.h"

#include <new>

#include "ui/screens/MainController.h"
#include "ui/screens/MainScreen.h"
#include "ui/screens/SplashScreen.h"

ReaderRootFactory::ReaderRootFactory(std::function<std::unique_ptr<Engine>()> makeEngine, TabPageMaker* pages)
    : m_makeEngine(std::move(makeEngine)), m_pages(pages) {}

AppRoot* ReaderRootFactory::createRoot(ReaderApp& app) {
    if (m_controller == nullptr && m_makeEngine) {
        // A null engine leaves m_controller null, so a later call asks for an engine again.
        std::unique_ptr<Engine> engine = m_makeEngine();
        if (!engine) {
            return nullptr;
        }
        // Lives until the process ends, with its engine and the database connection: worker
        // threads may still reach them while the process exits.
        m_controller = new (std::nothrow) MainController(app, std::move(engine));
    }
    return m_controller != nullptr ? &m_controller->appRoot() : nullptr;
}

AppInputTarget* ReaderRootFactory::createMainScreen(ReaderApp&, AppRoot&) {
    if (m_controller == nullptr) {
        return nullptr;
    }
    // The screen takes the page maker as given; a null one is passed on too.
    return new (std::nothrow) MainScreen(*m_controller, m_controller->engine(), m_pages);
}

AppInputTarget* ReaderRootFactory::createSplashScreen(ReaderApp&, AppRoot&) {
    if (m_controller == nullptr) {
        return nullptr;
    }
    return new (std::nothrow) SplashScreen(m_controller);
}
