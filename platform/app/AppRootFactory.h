#pragma once
// How the frame gets the user interface it runs: the program's entry point passes the real one
// (the root controller, the main screen and the splash screen), tests pass a fake.
class AppInputTarget;
class AppRoot;
class ReaderApp;

class AppRootFactory {
public:
    AppRootFactory() = default;
    virtual ~AppRootFactory() = default;
    AppRootFactory(const AppRootFactory&) = delete;
    AppRootFactory& operator=(const AppRootFactory&) = delete;

    // The root, which the frame never deletes; null ends the start-up with a failure.
    virtual AppRoot* createRoot(ReaderApp& app) = 0;
    // Screens the frame owns and deletes at shutdown (main screen first, then the splash).
    virtual AppInputTarget* createMainScreen(ReaderApp& app, AppRoot& root) = 0;
    virtual AppInputTarget* createSplashScreen(ReaderApp& app, AppRoot& root) = 0;
};
