// The reader's program: the frame over a real SDL window, or over the headless window when asked
// (--headless) or when there is no display to open one on, with the root controller, the main
// screen and the splash screen as its user interface. A headless run has nobody to close it: it
// ends on SIGINT or SIGTERM, through the frame's ordinary shutdown.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <thread>

#include "data/engine/Engine.h"
#include "data/engine/ServerApi.h"
#include "data/protocol/ReaderEngineFactory.h"
#include "platform/app/ReaderMain.h"
#include "platform/os/HeadlessWindow.h"
#include "platform/os/SdlWindow.h"
#include "ui/screens/ReaderRootFactory.h"
#include "ui/screens/ReaderTabPages.h"

namespace {

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

void usage(const char* program, std::FILE* to) {
    std::fprintf(to, "usage: %s [--headless | --help]\n", program);
}

void help(const char* program) {
    usage(program, stdout);
    std::fputs("\n"
               "  --headless   run without a window until Ctrl-C\n"
               "  --help       this text\n"
               "\n"
               "Keys in the window (a phone's keys on the keyboard):\n"
               "  F1, F2                the left and right soft keys (the labels along the bottom)\n"
               "  Escape, Backspace     Back (in a text field Backspace deletes)\n"
               "  Up, Down, Left, Right move; Left and Right change tabs and articles\n"
               "  Return                open what is selected, or follow a link\n"
               "  Page Up, Page Down    scroll a page\n"
               "  the mouse             the stylus: click to tap, drag to scroll\n"
               "  H                     the shortcut keys page (Help)\n"
               "  N, P, E               next, previous, next unread article\n"
               "  R, L                  read/unread, saved/unsaved\n"
               "  F                     go offline or online\n"
               "  U                     refresh\n"
               "  D                     send the article by e-mail\n"
               "  Space                 down\n"
               "To quit: Menu (F2), then Close; or close the window.\n"
               "\n"
               "Environment: TOLVANE_SCREEN=<width>x<height> (the phone's screen, default 240x320),\n"
               "TOLVANE_SCALE=<1-8> (window zoom), TOLVANE_SERVER_URL, EMAIL.\n",
               stdout);
}

// Blocks the two signals in every thread and waits for them on one of its own, which then asks
// the headless window to quit (a signal handler could not take the window's lock).
void quitHeadlessOnSignal(HeadlessWindow& window) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, &window]() {
        int received = 0;
        sigwait(&signals, &received);
        window.quit();
    }).detach();
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            help(argv[0]);
            return 0;
        } else {
            usage(argv[0], stderr);
            return 2;
        }
    }
    if (!headless && !hasDisplay()) {
        headless = true;
    }

    WindowConfig screen;
    SdlWindow::applyEnvironment(screen);
    ReaderTabPages pages;
    ReaderRootFactory factory([] { return ReaderEngineFactory::create(); }, &pages);
    ReaderStart start;
    start.windowScale = screen.scale;
    int32_t result;
    if (headless) {
        // Process-lifetime: the signal thread may still hold it while the process ends.
        HeadlessWindow* window = new HeadlessWindow(screen.width, screen.height);
        window->setQuitWhenIdle(false);
        window->addStep([window] { window->activate(true); });
        quitHeadlessOnSignal(*window);
        result = readerMain(start, *window, factory);
    } else {
        SdlWindow window(screen.width, screen.height);
        result = readerMain(start, window, factory);
    }
    // The root controller and its engine are never deleted; worker threads may still be ending.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result == 0 ? 0 : 1);
}
