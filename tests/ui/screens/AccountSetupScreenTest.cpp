// The account set-up of a new user: the form preset with the user's own address, the settings
// and the account request made on confirming, the wait box, the way out on success, the form
// shown again on failure, and the time-zone index taken from the UTC offset.
#include "ScreensHarness.h"
#include "ui/screens/AccountSetupScreen.h"
#include "ui/screens/SplashScreen.h"
#include "ui/toolkit/FormControl.h"
#include "ui/toolkit/MessageForm.h"
#include "ui/toolkit/NativeForm.h"

#include <cstdlib>

namespace {

std::u16string u16(const String& text) { return std::u16string(text.text(), static_cast<size_t>(text.length())); }

// The tasks waiting in the workers' queue, taken out of it.
std::vector<std::unique_ptr<EngineTask>> takeQueued(MainController& root) {
    return root.engine().queue()->takePending();
}

// The root with the main stand-in under the set-up screen, the set-up started.
struct SetupFixture {
    explicit SetupFixture(const char* ownAddress) {
        if (ownAddress != nullptr) {
            setenv("EMAIL", ownAddress, 1);
        } else {
            unsetenv("EMAIL");
        }
        root.pushScreen(&below);
        screen.start();
    }
    // Every screen off the root's stack while all of them still exist.
    ~SetupFixture() {
        while (!root.screenStack().empty()) root.popScreen();
    }

    // Types into the address field as the user would, replacing what it held.
    void typeAddress(const char16_t* text) {
        FormItem* field = screen.form()->item(0);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(field->control, nullptr);
        field->control->setText(String(text));
    }

    ScreensHarness ui;
    MainController& root = ui.makeRoot();
    std::vector<std::string> log;
    FakeTabPage below{&root, "main", log};
    AccountSetupScreen screen{root.engine(), &root};
};

TEST(AccountSetupTimeZone, WholeHourOffsetsMapToTheServersListAndOthersToTheFirstEntry) {
    const struct {
        int32_t offset;
        int32_t index;
    } cases[] = {
        {-12, 0}, {-11, 1}, {-10, 3}, {-9, 5}, {-8, 6}, {-7, 8}, {-6, 11}, {-5, 14}, {-4, 19},
        {-3, 21}, {-2, 22}, {-1, 24}, {0, 25}, {1, 29}, {2, 30}, {3, 34}, {4, 37}, {5, 39},
        {6, 42}, {7, 44}, {8, 45}, {9, 50}, {10, 54}, {11, 58}, {12, 59}, {13, 64}, {14, 65},
        {15, 0}, {-100, 0}, {100, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccountSetupScreen::timeZoneIndex(c.offset), c.index) << "offset " << c.offset;
    }
}

TEST(AccountSetup, StartShowsOneAddressFieldPresetWithTheOwnAddress) {
    SetupFixture f("Ann Reader <ann@example.org>");
    EXPECT_EQ(f.root.currentScreen(), &f.screen);
    EXPECT_TRUE(f.screen.isListening());
    ASSERT_NE(f.screen.form(), nullptr);
    Form& form = *f.screen.form();
    EXPECT_EQ(form.state(), Form::StateShown);
    EXPECT_EQ(form.menuId(), AccountSetupScreen::MenuBarSetup);
    EXPECT_TRUE(form.title().isEmpty());
    ASSERT_EQ(form.itemCount(), 1);
    EXPECT_EQ(form.item(0)->type(), FormItemType::Text);
    EXPECT_EQ(u16(form.item(0)->label()), u"Please provide an email address so that when you send email to "
                                          u"others, they will know who it came from:");
    ASSERT_NE(form.item(0)->shownText(), nullptr);
    EXPECT_EQ(u16(form.item(0)->shownText()->toString()), u"ann@example.org");
    // Nothing is asked of the server before the user confirms.
    EXPECT_TRUE(takeQueued(f.root).empty());
}

TEST(AccountSetup, ConfirmingSavesTheSettingsPostsTheRequestAndWaits) {
    const struct {
        const char* ownAddress;
        const char16_t* typed;  // null: the preset is confirmed as it is
        const char16_t* sent;
        double ownFlag;
    } cases[] = {
        {"ann@example.org", nullptr, u"ann@example.org", 1.0},
        {"ann@example.org", u"bob@example.net", u"bob@example.net", 0.0},
        // No mail account on the device: both addresses are empty, so they are the same.
        {nullptr, nullptr, u"", 1.0},
        {nullptr, u"carl@example.com", u"carl@example.com", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(String(c.sent)));
        SetupFixture f(c.ownAddress);
        if (c.typed != nullptr) f.typeAddress(c.typed);
        f.screen.handleCommand(Controller::CommandNext);

        EXPECT_EQ(u16(f.screen.emailText()), c.sent);
        EXPECT_EQ(u16(settings().getString(AccountSetupScreen::SettingEmail)), c.sent);
        EXPECT_EQ(settings().getInt(AccountSetupScreen::SettingTimeZone), f.screen.zoneIndex());
        EXPECT_FALSE(settings().getBool(AccountSetupScreen::SettingTimeZoneFlag));

        std::vector<std::unique_ptr<EngineTask>> queued = takeQueued(f.root);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0]->type, TaskCreateUser);
        EXPECT_EQ(queued[0]->id1, c.ownFlag);
        EXPECT_EQ(queued[0]->id2, 0.0);
        EXPECT_TRUE(queued[0]->text1.isEmpty());
        EXPECT_TRUE(queued[0]->text2.isEmpty());
        EXPECT_EQ(u16(queued[0]->text3), c.sent);

        ASSERT_NE(f.screen.waitBox(), nullptr);
        EXPECT_EQ(f.root.currentScreen(), f.screen.waitBox());
        EXPECT_EQ(u16(f.screen.waitBox()->text()), u"Please wait while we configure your account...");
        EXPECT_EQ(f.screen.waitBox()->form()->menuId(), AccountSetupScreen::MenuBarWait);
    }
}

TEST(AccountSetup, TheSavedSettingsAreInTheRegistryFile) {
    {
        SetupFixture f("ann@example.org");
        f.screen.handleCommand(Controller::CommandNext);
    }
    settings().loadDefaults(true);
    ASSERT_TRUE(settings().getString(AccountSetupScreen::SettingEmail).isEmpty());
    settings().load();
    EXPECT_EQ(u16(settings().getString(AccountSetupScreen::SettingEmail)), u"ann@example.org");
}

TEST(AccountSetup, AnotherConfirmationWhileWaitingAsksNothingMore) {
    SetupFixture f("ann@example.org");
    f.screen.handleCommand(Controller::CommandNext);
    MessageForm* box = f.screen.waitBox();
    ASSERT_NE(box, nullptr);
    // "Done" reaching the form below the wait box (through the box's own owner chain).
    box->handleCommand(Controller::CommandDone);
    f.screen.configure();
    EXPECT_EQ(f.screen.waitBox(), box);
    EXPECT_EQ(takeQueued(f.root).size(), 1u);
}

TEST(AccountSetup, DoneLeavesForTheScreenBelowAndRefreshesOnce) {
    SetupFixture f("ann@example.org");
    f.screen.handleCommand(Controller::CommandNext);
    takeQueued(f.root);
    // The reply registered the user before the engine reports.
    ScreensHarness::registerUser(u"ann");
    const size_t depth = f.root.screenStack().size();

    f.screen.onEngineEvent(EngineEvent(EventStarted, TaskCreateUser));
    EXPECT_NE(f.screen.waitBox(), nullptr) << "a started request keeps waiting";
    f.screen.onEngineEvent(EngineEvent(EventDone, TaskCreateUser, 0, 0, String(u"ann")));
    EXPECT_EQ(f.screen.waitBox(), nullptr);
    EXPECT_EQ(f.root.currentScreen(), &f.below);
    EXPECT_EQ(f.root.screenStack().size(), depth - 2);
    EXPECT_FALSE(f.screen.isListening());
    EXPECT_EQ(f.screen.form()->state(), Form::StateClosed);
    // The engine may ask for the client's directory first, since the folder tree is empty.
    std::vector<std::unique_ptr<EngineTask>> queued = takeQueued(f.root);
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(queued.back()->type, TaskRefresh);

    // The engine reports the request done twice; the second answer must not pop the main screen.
    f.screen.onEngineEvent(EngineEvent(EventDone, TaskCreateUser, 1.0));
    EXPECT_EQ(f.root.currentScreen(), &f.below);
    EXPECT_EQ(f.root.screenStack().size(), depth - 2);
    EXPECT_TRUE(takeQueued(f.root).empty());
    EXPECT_TRUE(f.ui.window.messageBoxes().empty());
}

TEST(AccountSetup, ADoneRequestThatRegisteredNoUserIsAFailureAndTheFormComesBack) {
    // A reply that named neither a user nor an error still ends the request as done.
    SetupFixture f("ann@example.org");
    f.screen.handleCommand(Controller::CommandNext);
    takeQueued(f.root);
    ASSERT_FALSE(settings().isRegistered());
    f.root.engine().setOffline(false);

    f.screen.onEngineEvent(EngineEvent(EventDone, TaskCreateUser, 1.0));
    EXPECT_EQ(f.screen.waitBox(), nullptr);
    EXPECT_EQ(f.root.currentScreen(), &f.screen);
    ASSERT_NE(f.screen.form(), nullptr);
    EXPECT_EQ(f.screen.form()->state(), Form::StateShown);
    EXPECT_TRUE(f.screen.isListening());
    ASSERT_EQ(f.ui.window.messageBoxes().size(), 1u);
    EXPECT_EQ(f.ui.window.messageBoxes()[0].text,
              std::u16string(u"Unable to connect.  The server may be temporarily unavailable."));
    EXPECT_TRUE(takeQueued(f.root).empty()) << "no refresh for a user that does not exist";

    // Trying again, with the user now registered by the reply, leaves the set-up.
    f.screen.handleCommand(Controller::CommandNext);
    ASSERT_EQ(takeQueued(f.root).size(), 1u);
    ScreensHarness::registerUser(u"ann");
    f.screen.onEngineEvent(EngineEvent(EventDone, TaskCreateUser, 1.0));
    EXPECT_EQ(f.root.currentScreen(), &f.below);
    EXPECT_FALSE(f.screen.isListening());
}

TEST(AccountSetup, AFailureShowsTheFormAgainWithTheMessageTheEventCallsFor) {
    const struct {
        double id1;
        bool offline;
        const char16_t* message;  // null: no message
    } cases[] = {
        {1.0, true, u"Could not connect to the network.  Check that your data service is currently available."},
        {1.0, false, u"Unable to connect.  The server may be temporarily unavailable."},
        {0.0, false, nullptr},
        {0.0, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id1 << (c.offline ? " offline" : " online"));
        SetupFixture f("ann@example.org");
        f.typeAddress(u"bob@example.net");
        f.screen.handleCommand(Controller::CommandNext);
        takeQueued(f.root);
        f.root.engine().setOffline(c.offline);

        // Another task's failure is not this screen's.
        f.screen.onEngineEvent(EngineEvent(EventFailed, TaskRefresh, 1.0));
        EXPECT_NE(f.screen.waitBox(), nullptr);

        f.screen.onEngineEvent(EngineEvent(EventFailed, TaskCreateUser, c.id1));
        EXPECT_EQ(f.screen.waitBox(), nullptr);
        EXPECT_EQ(f.root.currentScreen(), &f.screen);
        EXPECT_EQ(f.screen.form()->state(), Form::StateShown);
            EXPECT_TRUE(f.screen.isListening());
        if (c.message != nullptr) {
            ASSERT_EQ(f.ui.window.messageBoxes().size(), 1u);
            EXPECT_EQ(f.ui.window.messageBoxes()[0].text, std::u16string(c.message));
        } else {
            EXPECT_TRUE(f.ui.window.messageBoxes().empty());
        }

        // The user may try again: the typed address is still there and is sent again.
        f.screen.handleCommand(Controller::CommandNext);
        std::vector<std::unique_ptr<EngineTask>> queued = takeQueued(f.root);
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(u16(queued[0]->text3), u"bob@example.net");
        EXPECT_NE(f.screen.waitBox(), nullptr);
    }
}

TEST(AccountSetup, CloseOnTheFormAndOnTheWaitBoxClosesTheProgram) {
    settings().setBool(21, false, u"160", 1);
    {
        SetupFixture f("ann@example.org");
        f.screen.handleCommand(MainController::CommandClose);
        EXPECT_TRUE(f.ui.app->exitRequested());
        EXPECT_TRUE(takeQueued(f.root).empty());
    }
    {
        SetupFixture f("ann@example.org");
        f.screen.handleCommand(Controller::CommandNext);
        ASSERT_NE(f.screen.waitBox(), nullptr);
        f.screen.waitBox()->handleCommand(MainController::CommandClose);
        EXPECT_TRUE(f.ui.app->exitRequested());
    }
}

TEST(AccountSetup, StartedTwiceListensOnce) {
    SetupFixture f("ann@example.org");
    f.root.popScreen();
    f.screen.start();
    EXPECT_TRUE(f.root.engine().removeListener(&f.screen));
    EXPECT_FALSE(f.root.engine().removeListener(&f.screen));
}

TEST(AccountSetupStartup, ANewUserMeetsTheSetUpWhenTheSplashGoes) {
    setenv("EMAIL", "ann@example.org", 1);
    ScreensHarness ui;
    bool checked = false;
    ui.window.addStep([&] { ui.window.activate(true); });
    ui.window.addStep([&] {
        MainController& root = *ui.factory.controller();
        ASSERT_NE(root.accountSetupScreen(), nullptr);
        EXPECT_NE(dynamic_cast<SplashScreen*>(root.activeController()), nullptr);
        ui.clock.advance(ReaderApp::SplashMilliseconds);
        ui.app->runDueTimers();
        EXPECT_EQ(root.currentScreen(), root.accountSetupScreen());
        EXPECT_EQ(root.screenStack().back(), MainScreen::instance());
        ASSERT_NE(root.accountSetupScreen()->form(), nullptr);
        EXPECT_EQ(u16(root.accountSetupScreen()->form()->item(0)->shownText()->toString()), u"ann@example.org");
        EXPECT_EQ(ui.app->softKeyBar().id(), AccountSetupScreen::MenuBarSetup);
        checked = true;
    });
    EXPECT_EQ(ui.app->run(), 0);
    EXPECT_TRUE(checked);
}

TEST(AccountSetupStartup, ARegisteredUserGoesStraightToTheMainScreen) {
    ScreensHarness ui;
    ScreensHarness::registerUser();
    settings().save();
    bool checked = false;
    ui.window.addStep([&] {
        MainController& root = *ui.factory.controller();
        ui.clock.advance(ReaderApp::SplashMilliseconds);
        ui.app->runDueTimers();
        EXPECT_EQ(root.currentScreen(), MainScreen::instance());
        checked = true;
    });
    EXPECT_EQ(ui.app->run(), 0);
    EXPECT_TRUE(checked);
}

}  // namespace
