// A form through the real frame: keys typed on the window reach the dialog's field before the
// frame turns them into commands, Back deletes in the field, the dialog's soft keys confirm, and
// a pop-up menu answers the window's keys while it is up.
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "RecordingController.h"
#include "tests/platform/app/FrameHarness.h"
#include "ui/toolkit/ButtonWidget.h"
#include "ui/toolkit/FormControl.h"
#include "ui/toolkit/FormHost.h"
#include "ui/toolkit/NativeForm.h"
#include "ui/toolkit/PopupMenu.h"
#include "ui/toolkit/ScreenStack.h"
#include "ui/toolkit/VerticalListPanel.h"

namespace {

FakeRoot* g_root = nullptr;

// The end of the delegate chain, speaking to the frame as the root controller does.
class FrameOwner : public RecordingController {
public:
    explicit FrameOwner(ReaderApp& app) : m_app(app) {}
    Application* getApp() override { return &m_app; }
    void repaint() override { m_app.requestRepaint(); }
    int32_t setMenuBar(int32_t barId) override { return m_app.setSoftKeyBar(barId); }

private:
    ReaderApp& m_app;
};

// The fake root's stack stands in for the root controller's screen stack.
struct FrameScreenStack {
    explicit FrameScreenStack(FakeRoot& root) {
        g_root = &root;
        ScreenStack::setHooks({[](Controller* screen) { g_root->pushScreen(screen); },
                               [] {
                                   if (g_root->stack.size() > 1) g_root->stack.pop_back();
                               },
                               []() -> Controller* {
                                   return g_root->stack.empty()
                                              ? nullptr
                                              : dynamic_cast<Controller*>(g_root->stack.back());
                               }});
    }
    ~FrameScreenStack() {
        ScreenStack::setHooks({nullptr, nullptr, nullptr});
        g_root = nullptr;
    }
};

class TwoButtonMenu : public PopupMenu {
public:
    explicit TwoButtonMenu(Controller* owner) : PopupMenu(owner, 0, Controller::MenuBarBack) {}
    void show() override {
        addButton(list(), 2014, 24);
        addButton(list(), 2016, 25);
        PopupMenu::show();
    }
};

}  // namespace

TEST(FormThroughTheFrame, TypingBackAndTheDoneSoftKey) {
    FrameHarness frame;
    std::unique_ptr<FrameOwner> owner;
    std::unique_ptr<FrameScreenStack> stack;
    std::unique_ptr<FormHost> host;
    CallbackCounts done;
    int field = -1;
    frame.startActive();
    frame.window.addStep([&] {
        frame.passSplash();
        owner = std::make_unique<FrameOwner>(*frame.app);
        stack = std::make_unique<FrameScreenStack>(frame.root());
        host = std::make_unique<FormHost>(owner.get());
        Form* form = host->openForm(String(u"Account"), 0, new CountingCallback(done), nullptr);
        field = form->addText(FormItemType::Text, String(u"Email:"), nullptr, 0);
        frame.app->setBackKeyMode(0);  // the screen below takes Back as its own command
        host->show();
        ASSERT_EQ(frame.root().activeController(), host.get());
    });
    frame.window.addStep([&] {
        // Capitals, signs and a letter the frame would otherwise take as Refresh ('u').
        frame.window.typeText(u"Friend@Example.ou");
        frame.window.pressBack();
    });
    frame.window.addStep([&] {
        EXPECT_EQ(std::u16string(host->form()->item(field)->control->text().text()), u"Friend@Example.o");
        EXPECT_EQ(frame.app->currentSoftKeyBar(), Controller::MenuBarDoneBack);
        EXPECT_TRUE(owner->commands.empty());
        EXPECT_TRUE(frame.mainScreen().keysDown.empty());
        frame.window.pressSoftKey(0);  // "Done"
    });
    frame.window.addStep([&] {
        EXPECT_EQ(done.runs, 1);
        EXPECT_EQ(std::u16string(host->form()->itemValue(field).text.text()), u"Friend@Example.o");
        frame.window.pressSoftKey(1);  // the dialog's "Back" closes it
    });
    frame.window.addStep([&] {
        EXPECT_EQ(host->form(), nullptr) << "the paint after closing deletes the form";
        EXPECT_EQ(frame.root().activeController(), &frame.mainScreen());
        // The screen under the form is on the window again: its first band, not the white form.
        EXPECT_EQ(frame.window.pixel(5, 100), 0xF800) << "the closed form is still on the screen";
        EXPECT_EQ(frame.app->backKeyMode(), 0) << "after the form Back no longer reaches the screen below";
    });
    frame.run();
    host.reset();
    stack.reset();
}

TEST(FormThroughTheFrame, APopupMenuTakesTheWindowsKeys) {
    FrameHarness frame;
    std::unique_ptr<FrameOwner> owner;
    std::unique_ptr<FrameScreenStack> stack;
    std::unique_ptr<TwoButtonMenu> menu;
    frame.startActive();
    frame.window.addStep([&] {
        frame.passSplash();
        owner = std::make_unique<FrameOwner>(*frame.app);
        stack = std::make_unique<FrameScreenStack>(frame.root());
        menu = std::make_unique<TwoButtonMenu>(owner.get());
        menu->show();
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.app->currentSoftKeyBar(), Controller::MenuBarBack);
        // The frame turns keys into commands through the root; here the owner stands in.
        menu->handleCommand(ReaderApp::keyToCommand(40, KeyMap()));
        menu->handleCommand(ReaderApp::keyToCommand(13, KeyMap()));
        EXPECT_EQ(owner->commands, std::vector<int32_t>{25});
        frame.window.pressSoftKey(1);  // "Back"
    });
    frame.window.addStep([&] {
        EXPECT_EQ(frame.root().activeController(), &frame.mainScreen());
        EXPECT_EQ(menu->list()->childCount(), 0);
    });
    frame.run();
    menu.reset();
    stack.reset();
}
