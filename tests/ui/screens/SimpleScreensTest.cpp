// The About page, the splash and the shortcut-key page.
#include "LastingDisplay.h"
#include "ScreensHarness.h"
#include "tests/ui/toolkit/ToolkitCanvas.h"
#include "ui/screens/AboutScreen.h"
#include "ui/screens/ShortcutKeysScreen.h"
#include "ui/screens/SplashScreen.h"
#include "ui/toolkit/ContainerElement.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/ImageWidget.h"
#include "ui/toolkit/RichTextView.h"

namespace {

// Drives three plain screens through a MainController from the harness and compares what they
// show, or what is on the screen stack, with state set just before. The About tests change the
// recorded network error and the engine's offline flag between two openings and read the page back
// as plain text. The splash tests render at several sizes and then run the whole app to follow
// full screen and closing. The shortcut-key test pushes one page twice and expects each closing
// command to take it off the stack.
bool contains(const String& text, const char16_t* part) { return text.indexOf(part, 0, false) >= 0; }

TEST(AboutPage, ShowsTheStateOfTheMomentEachTimeItOpens) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    auto open = [&] {
        root.handleCommand(MainController::CommandAbout);
        EXPECT_EQ(root.currentScreen(), root.aboutScreen());
        String shown = root.aboutScreen()->view().text().toString();
        // Back takes the page off the stack, so the next call has to open it anew instead of
        // finding it already current.
        root.aboutScreen()->handleCommand(Controller::CommandBack);
        return shown;
    };
    // The last network error outlives the harness, so it is reset here in case an earlier test
    // left one, and again at the end for later tests. With code 0 the page leaves the error line
    // out.
    recordNetworkError(0, String());
    root.engine().setOffline(false);
    String first = open();
    EXPECT_TRUE(contains(first, u"Connection status: Online"));
    EXPECT_FALSE(contains(first, u"Last network error"));
    EXPECT_TRUE(contains(first, u"The Pellagrin"));
    EXPECT_TRUE(contains(first, u"Version: "));

    // Opened again after the state changed; a context holding markup shows as it is.
    root.engine().setOffline(true);
    recordNetworkError(-5, String(u"<b>connect</b> & <a href=\"b:x\">y</a>"));
    String second = open();
    EXPECT_TRUE(contains(second, u"Connection status: Offline"));
    EXPECT_TRUE(contains(second, u"Last network error: "));
    // The context and the code are joined as (context:code), here with -5 after the colon.
    EXPECT_TRUE(contains(second, u"(<b>connect</b> & <a href=\"b:x\">y</a>:-5)"));
    EXPECT_TRUE(contains(second, u"Seconds ago: 0"));
    // Had the context been parsed as markup, its anchor would have counted as a link.
    EXPECT_EQ(root.aboutScreen()->view().links().count(), 0);
    recordNetworkError(0, String());
}

TEST(SplashPage, ThePictureStaysCentredWhateverTheScreenSize) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    // The splash picture is made once, on the display that is open when it is first asked for.
    ToolkitCanvas canvas(480, 640);
    // canvas goes at the end of this test but the picture is kept, so it must not be made on
    // canvas.display.
    ImageEnvironment::setDisplay(&lastingDisplay());
    SplashScreen splash(&root);
    for (auto size : {std::pair{240, 320}, std::pair{320, 240}, std::pair{480, 640}}) {
        Surface surface(canvas.display);
        ASSERT_EQ(surface.create(Surface::FlagSystemMemory, size.first, size.second), GRAPHICS_OK);
        Graphics g(surface);
        splash.render(g);
        const Rect& picture = splash.picture().bounds();
        EXPECT_GT(picture.width, 0);
        // Doubling avoids halves: a centred picture has 2 * x + width equal to the screen width.
        // An odd remainder may be off by one: width 101 on 240 gives x = 69, and 138 + 101 = 239.
        EXPECT_LE(std::abs(2 * picture.x + picture.width - size.first), 1);
        EXPECT_LE(std::abs(2 * picture.y + picture.height - size.second), 1);
    }
    ImageEnvironment::setDisplay(&lastingDisplay());
}

TEST(SplashPage, FullScreenLastsWhileTheSplashIsCurrentAndCloseIsTheRoots) {
    ScreensHarness ui;
    settings().setBool(21, false, u"160", 1);
    // Set at the end of the step, so the test cannot pass when the step never ran.
    bool checked = false;
    ui.window.addStep([&] {
        MainController& root = *ui.factory.controller();
        Controller* splash = root.activeController();
        ASSERT_NE(dynamic_cast<SplashScreen*>(splash), nullptr);
        EXPECT_TRUE(ui.app->isFullScreen());
        // Covering the splash ends full screen and uncovering it brings it back, so the mode
        // follows the current screen and not just the splash's creation.
        root.pushScreen(root.aboutScreen());
        EXPECT_FALSE(ui.app->isFullScreen());
        root.popScreen();
        EXPECT_TRUE(ui.app->isFullScreen());
        splash->handleCommand(MainController::CommandClose);
        EXPECT_TRUE(ui.app->exitRequested());
        checked = true;
    });
    EXPECT_EQ(ui.app->run(), 0);
    EXPECT_TRUE(checked);
}

TEST(ShortcutKeysPage, ListsTheKeysAndClosesLikeBack) {
    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    // The page closes itself through this callback, which pops it. It lives on the test's stack
    // and is pushed twice, so closing must not delete it.
    ShortcutKeysScreen keys(&root, root.popScreenCallback());
    // The page shows the help text: the key list as the text table writes it.
    RichTextView expected(String(2091, true));
    const String shown = keys.view().text().toString();
    EXPECT_TRUE(shown.equals(expected.text().toString()));
    EXPECT_TRUE(contains(shown, u"Next article"));
    for (int32_t close : {Controller::CommandOk, Controller::CommandBack}) {
        root.pushScreen(&keys);
        ASSERT_EQ(root.activeController(), &keys);
        keys.handleCommand(close);
        EXPECT_EQ(root.activeController(), &root);
    }
}

}  // namespace
