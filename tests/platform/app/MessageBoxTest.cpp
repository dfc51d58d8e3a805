// Message boxes: tags stripped from the text, scripted answers, and the drawn box worked by keys
// and taps when the backend has no box of its own. Also writes a presented frame as PNG.
#include "FramePng.h"
#include "FrameHarness.h"
#include "platform/app/AppMessage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

std::u16string u16(const String& text) { return std::u16string(text.text(), static_cast<size_t>(text.length())); }

TEST(MessageBoxText, TagsAreCutAndAnUnclosedTagEndsTheCutting) {
    struct Case {
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {u"<b>Done</b> now", u"Done now"},
        {u"plain", u"plain"},
        {u"a <i>b</i> <br/>c", u"a b c"},
        {u"left < right", u"left < right"},
        {u"<b>x</b> and <unclosed", u"x and <unclosed"},
        {u"<>", u""},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(u16(ReaderApp::stripTags(String(c.text))), std::u16string(c.shown));
    }
}

TEST(MessageBoxScript, TheBoxGetsTheStrippedTextAndTheScriptedAnswer) {
    FrameHarness frame;
    frame.startActive();
    frame.window.scriptAnswer(AppMessage::AnswerNo);
    frame.window.addStep([&] {
        String title(u"Question");
        EXPECT_EQ(frame.app->messageBox(String(u"<b>Close</b> the reader?"), &title, AppMessage::BoxYesNo),
                  AppMessage::AnswerNo);
        // Without a script the first button answers; a box without a title carries the
        // program's name, never an empty title bar.
        EXPECT_EQ(frame.app->messageBox(String(u"Saved."), nullptr, AppMessage::BoxOk), AppMessage::AnswerOk);
    });
    frame.run();
    const auto& boxes = frame.window.messageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"Close the reader?");
    EXPECT_EQ(boxes[0].title, u"Question");
    EXPECT_EQ(boxes[1].title, u"The Pellagrin");
}

// A headless window that leaves message boxes to the frame, as a real window does.
class DrawnBoxWindow : public HeadlessWindow {
public:
    bool answerMessageBox(const std::u16string&, const std::u16string&, uint32_t, int32_t&) override {
        return false;
    }
};

struct DrawnBoxHarness {
    DrawnBoxHarness() {
        AppConfig config;
        config.title = String(u"The Pellagrin");
        app = std::make_unique<ReaderApp>(config, window, factory, clock);
    }
    DrawnBoxWindow window;
    ManualClock clock;
    FakeFactory factory;
    std::unique_ptr<ReaderApp> app;
};

// Keeps the screen as it was presented when a message box came up.
class SnapshotBoxWindow : public HeadlessWindow {
public:
    bool answerMessageBox(const std::u16string&, const std::u16string&, uint32_t, int32_t& answer) override {
        atBox = frame();
        answer = AppMessage::AnswerNo;
        return true;
    }
    std::vector<uint16_t> atBox;
};

TEST(MessageBoxFromMenu, TheMenuIsGoneFromTheScreenBeforeTheBoxOpens) {
    SnapshotBoxWindow window;
    ManualClock clock{5000};
    FakeFactory factory;
    AppConfig config;
    config.title = String(u"The Pellagrin");
    ReaderApp app(config, window, factory, clock);
    window.activate(true);
    std::vector<uint16_t> beforeMenu;
    window.addStep([&] {
        clock.advance(ReaderApp::SplashMilliseconds);
        app.runDueTimers();
        factory.mainScreen->barId = 2001;
        factory.root->enableOnOpen = {2016, 2002};
        // The menu's first entry asks a question, as "Close" does.
        factory.mainScreen->onCommand = [&](int32_t command) {
            if (command == 2016) app.messageBox(String(u"Do you want to close?"), nullptr, AppMessage::BoxYesNo);
        };
        window.command(2014);  // a paint, in which the screen picks its bar
    });
    window.addStep([&] {
        beforeMenu = window.frame();
        window.pressSoftKey(1);
    });
    window.addStep([&] {
        ASSERT_TRUE(app.isPopupShowing());
        ASSERT_NE(window.frame(), beforeMenu) << "the menu was drawn";
        window.pressKey(13);
    });
    window.addStep([&] {
        ASSERT_FALSE(window.atBox.empty()) << "the box was not opened";
        EXPECT_TRUE(window.atBox == beforeMenu) << "the menu was still on the screen behind the box";
    });
    app.run();
}

TEST(MessageBoxDrawn, KeysAndTapsAnswerTheDrawnBox) {
    struct Case {
        uint32_t flags;
        std::function<void(HeadlessWindow&, ReaderApp&)> act;
        int32_t answer;
    } cases[] = {
        {AppMessage::BoxYesNo, [](HeadlessWindow& w, ReaderApp&) { w.pressKey(13); }, AppMessage::AnswerYes},
        {AppMessage::BoxYesNo, [](HeadlessWindow& w, ReaderApp&) { w.pressKey(39); w.pressKey(13); },
         AppMessage::AnswerNo},
        {AppMessage::BoxYesNoCancel, [](HeadlessWindow& w, ReaderApp&) { w.pressBack(); }, AppMessage::AnswerCancel},
        {AppMessage::BoxOkCancel, [](HeadlessWindow& w, ReaderApp&) { w.pressSoftKey(1); }, AppMessage::AnswerCancel},
        {AppMessage::BoxOk, [](HeadlessWindow& w, ReaderApp&) { w.pressSoftKey(0); }, AppMessage::AnswerOk},
    };
    for (const Case& c : cases) {
        DrawnBoxHarness frame;
        frame.window.activate(true);
        int32_t answer = 0;
        frame.window.addStep([&] {
            // The box waits for input: queue it first.
            c.act(frame.window, *frame.app);
            answer = frame.app->messageBox(String(u"A question long enough to be wrapped onto more than one line."),
                                           nullptr, c.flags);
        });
        frame.app->run();
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(MessageBoxDrawn, ATapOnAButtonAnswersAndTheFrameIsDrawnAgainAfter) {
    DrawnBoxHarness frame;
    frame.window.activate(true);
    int32_t answer = 0;
    int rendersBefore = 0;
    bool tapped = false;
    frame.window.addStep([&] {
        rendersBefore = frame.factory.splashScreen->renders;
        // Once the box is shown, tap down the right half of the screen: the first tap that lands
        // on a button lands on No, the right one of two.
        frame.window.setPresentHook([&] {
            if (tapped) {
                return;
            }
            tapped = true;
            for (int32_t y = 60; y < 296; y += 4) {
                frame.window.tap(160, y);
            }
        });
        answer = frame.app->messageBox(String(u"Delete?"), nullptr, AppMessage::BoxYesNo);
        // The box was drawn over the frame, which now waits to be drawn again.
        EXPECT_TRUE(frame.app->isInvalid());
        EXPECT_EQ(frame.factory.splashScreen->renders, rendersBefore);
    });
    frame.window.addStep([&] { EXPECT_GT(frame.factory.splashScreen->renders, rendersBefore); });
    frame.app->run();
    EXPECT_EQ(answer, AppMessage::AnswerNo);
}

TEST(FramePng, APresentedFrameIsWrittenAsPng) {
    FrameHarness frame;
    frame.startActive();
    std::string path = std::string(std::getenv("TOLVANE_TEST_ROOT")) + "/frame.png";
    frame.window.addStep([&] {
        frame.passSplash();
        frame.window.command(2014);
    });
    frame.window.addStep([&] {
        // The fake screen's first band is red (0x0000FF as 0x00BBGGRR).
        EXPECT_EQ(frame.window.pixel(10, 10), toRgb565(0x0000FF));
        EXPECT_EQ(frame.window.pixel(230, 10), toRgb565(0xFFFFFF));
        // The bar below the client area is drawn too.
        EXPECT_NE(frame.window.pixel(120, 320 - 4), 0);
        EXPECT_TRUE(writeFramePng(frame.window, path));
    });
    frame.run();
    EXPECT_GT(std::filesystem::file_size(path), 100u);
}

}  // namespace
