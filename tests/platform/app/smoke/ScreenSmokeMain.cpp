// The frame in a real SDL window with a stand-in root: the screen paints four coloured bands and
// shows the soft-key bar with "Back" and "Menu"; every key, command and stylus event it gets is
// written, one per line, to the file named by the first argument. Key Q ends the run. The screen
// smoke script drives it with real key presses and clicks and takes a screenshot.
#include "../FakeRoot.h"
#include "platform/app/ReaderMain.h"
#include "platform/os/SdlWindow.h"

#include <cstdio>
#include <memory>

namespace {

class SmokeFactory : public FakeFactory {
public:
    explicit SmokeFactory(FILE* record) : m_record(record) {}

    AppRoot* createRoot(ReaderApp& app) override {
        AppRoot* root = FakeFactory::createRoot(app);
        m_app = &app;
        return root;
    }
    AppInputTarget* createMainScreen(ReaderApp& app, AppRoot& root) override {
        FakeScreen* screen = static_cast<FakeScreen*>(FakeFactory::createMainScreen(app, root));
        screen->barId = 2001;
        screen->onKey = [this](int32_t key) {
            write("key", key);
            if (key == 'Q') {
                m_app->requestExit();
            }
        };
        screen->onCommand = [this](int32_t command) { write("command", command); };
        this->root->enableOnOpen = {2016, 2002};
        return screen;
    }
    // No splash: the pattern is there from the first frame.
    AppInputTarget* createSplashScreen(ReaderApp&, AppRoot&) override { return nullptr; }

    void writePointer() {
        for (; m_pointerWritten < root->pointer.size(); ++m_pointerWritten) {
            std::fprintf(m_record, "pointer %s\n", root->pointer[m_pointerWritten].c_str());
        }
        std::fflush(m_record);
    }

private:
    void write(const char* what, int32_t value) {
        writePointer();
        std::fprintf(m_record, "%s %d\n", what, value);
        std::fflush(m_record);
    }

    FILE* m_record;
    ReaderApp* m_app = nullptr;
    size_t m_pointerWritten = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <record file>\n", argv[0]);
        return 2;
    }
    FILE* record = std::fopen(argv[1], "w");
    if (record == nullptr) {
        return 2;
    }
    WindowConfig screen;
    SdlWindow::applyEnvironment(screen);
    SdlWindow window(screen.width, screen.height);
    SmokeFactory factory(record);
    ReaderStart start;
    start.windowScale = screen.scale;
    int32_t result = readerMain(start, window, factory);
    factory.writePointer();
    std::fclose(record);
    return result == 0 ? 0 : 1;
}
