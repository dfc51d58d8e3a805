// The settings pages and their menu: each page shows the stored values, writes back what the
// user confirmed (with the limits the reader enforces), the account page refuses incomplete or
// malformed input and only talks to the server when the account changed, and the menu's own
// entries switch the engine offline, delete every article and restore the defaults.
#include <algorithm>

#include "ScreensHarness.h"
#include "data/engine/EngineWriter.h"
#include "data/store/BookmarkTable.h"
#include "data/store/FileCache.h"
#include "platform/graphics/Fonts.h"
#include "tests/ui/toolkit/ToolkitCanvas.h"
#include "ui/screens/SettingsMenu.h"
#include "ui/screens/SettingsScreen.h"
#include "ui/toolkit/ButtonWidget.h"
#include "ui/toolkit/FormControl.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/VerticalListPanel.h"

namespace {

// Copies the text into a standard string, so the expectations compare characters and can use
// find().
std::u16string u16(const String& text) { return std::u16string(text.text()); }

// GoogleTest builds a new fixture object for every test, so the harness and the controller tree
// start over each time. root and screen are plain pointers filled by SetUp(); root points at an
// object that makeRoot() hands out by reference, so the fixture must not delete it.
struct SettingsFixture : ::testing::Test {
    ScreensHarness ui;
    MainController* root = nullptr;
    SettingsScreen* screen = nullptr;

    void SetUp() override {
        root = &ui.makeRoot();
        screen = root->settingsScreen();
        // A fatal failure here makes GoogleTest skip the test body, so the tests may use screen
        // without checking it again.
        ASSERT_NE(screen, nullptr);
    }

    // ASSERT macros need a function returning void, so a missing form is reported with EXPECT and
    // then still dereferenced. Open a page with screen->handleCommand() before calling this or
    // control().
    Form& form() {
        EXPECT_NE(screen->form(), nullptr);
        return *screen->form();
    }
    // The index is the item's position on the page that is open now. Reordering a page's items
    // therefore changes which setting a test writes through it.
    FormControl& control(int32_t index) {
        FormItem* item = form().item(index);
        EXPECT_NE(item, nullptr);
        EXPECT_NE(item->control, nullptr);
        return *item->control;
    }
    void confirm() { screen->handleCommand(Controller::CommandDone); }
    // A confirmed or cancelled page may leave its form object behind while it closes, so a null
    // check alone is not enough. The comparison relies on the states of an open form being ordered
    // before StateClosing.
    bool pageIsOpen() { return screen->form() != nullptr && screen->form()->state() < Form::StateClosing; }

    // Gives the directory one node. A changed account queues its settings text when there is a
    // folder, and queues nothing in the test that leaves the directory empty.
    void addFolder() {
        root->engine().directory()->addOrUpdate(0, 7, 0, String(u"News"), 0, 0);
    }
    // Empties the queue and hands the tasks to the caller. Tests also call it and drop the result,
    // so that a later check sees just what was queued since then.
    std::vector<std::unique_ptr<EngineTask>> takeQueued() {
        return root->engine().queue()->takePending();
    }
    static std::vector<int32_t> typesOf(const std::vector<std::unique_ptr<EngineTask>>& tasks) {
        std::vector<int32_t> types;
        for (const auto& task : tasks) types.push_back(task->type);
        return types;
    }
};

// Writes settings 0, 1 and 2 directly, without going through a page. An account page that is
// already open keeps what was typed into it.
void setAccount(const char16_t* name, const char16_t* password, const char16_t* email) {
    settings().setString(0, String(name), u"10", 0);
    settings().setString(1, String(password), u"20", 0);
    settings().setString(2, String(email), u"21", 0);
    settings().setBool(7, false, u"30", 0);
}

}  // namespace

// The first two items are read-only, so the email is the one account field these tests type into.
// The seven characters of the stored password must come out as seven asterisks.
TEST_F(SettingsFixture, TheAccountPageShowsTheUserNameButNeverThePassword) {
    setAccount(u"reader", u"s3cret!", u"reader@example.org");
    screen->handleCommand(SettingsScreen::CommandAccount);
    ASSERT_TRUE(pageIsOpen());
    ASSERT_EQ(form().itemCount(), 3);
    EXPECT_EQ(form().item(0)->type(), FormItemType::ReadOnlyMultiLine);
    EXPECT_EQ(form().item(1)->type(), FormItemType::ReadOnlyMultiLine);
    EXPECT_EQ(u16(control(0).text()), u"reader");
    EXPECT_EQ(u16(control(1).text()), u"*******");
    EXPECT_EQ(u16(control(2).text()), u"reader@example.org");
    // Nothing the page holds carries the password's characters.
    for (int32_t i = 0; i < form().itemCount(); ++i) {
        EXPECT_EQ(u16(control(i).text()).find(u"s3cret"), std::u16string::npos);
        // The item's value is read separately from the control's text, so a masked control over an
        // unmasked value would still be caught here.
        EXPECT_EQ(u16(form().itemValue(i).text).find(u"s3cret"), std::u16string::npos);
    }
}

TEST_F(SettingsFixture, ConfirmingTheAccountUnchangedSavesLocallyAndPostsNothing) {
    setAccount(u"reader", u"pw", u"reader@example.org");
    // With a folder present, an empty queue can be put down to the unchanged account and not to an
    // empty directory.
    addFolder();
    screen->handleCommand(SettingsScreen::CommandAccount);
    // 90 differs from the default of 120 that a reset would write, so finding 90 after confirm()
    // proves that no reset ran.
    settings().setInt(27, 90, u"260", 1);
    confirm();
    EXPECT_FALSE(pageIsOpen());
    EXPECT_TRUE(takeQueued().empty());
    EXPECT_EQ(settings().getInt(27), 90) << "no reset without an account change";
}

TEST_F(SettingsFixture, ChangingTheEmailResetsTheOtherSettingsAndSendsTheSettingsText) {
    setAccount(u"reader", u"pw", u"old@example.org");
    addFolder();
    // The value is moved off its default first; otherwise the 120 expected below would prove
    // nothing about the reset.
    settings().setInt(27, 90, u"260", 1);
    screen->handleCommand(SettingsScreen::CommandAccount);
    control(2).setText(String(u"new@example.org"));
    confirm();
    EXPECT_FALSE(pageIsOpen());
    // The three account values are checked after the reset: the new address has to be in place,
    // and the name and password must survive while setting 27 goes back to its default.
    EXPECT_EQ(u16(settings().getString(2)), u"new@example.org");
    EXPECT_EQ(u16(settings().getString(0)), u"reader");
    EXPECT_EQ(u16(settings().getString(1)), u"pw");
    EXPECT_EQ(settings().getInt(27), 120) << "the reset ran at once";
    auto queued = takeQueued();
    // Comparing the whole list also fails when a second task is queued, and it guards the
    // queued[0] access that follows.
    ASSERT_EQ(typesOf(queued), std::vector<int32_t>{TaskRequestDefaults});
    const std::u16string text = u16(queued[0]->text1);
    // In the text a setting appears as its key in brackets followed by its value. Setting 27 is
    // stored under key 260, so its default reads [260]120 and the earlier 90 must be gone.
    EXPECT_NE(text.find(u"[260]120"), std::u16string::npos) << "the text carries the defaults";
    EXPECT_EQ(text.find(u"pw"), std::u16string::npos) << "the password never travels in it";
}

TEST_F(SettingsFixture, AnAccountChangeWithoutFoldersSendsNoSettingsText) {
    setAccount(u"reader", u"pw", u"old@example.org");
    // States the precondition: if a node were present, the same steps would queue a task, as in
    // the test above.
    ASSERT_EQ(root->engine().directory()->nodeCount(), 0);
    screen->handleCommand(SettingsScreen::CommandAccount);
    control(2).setText(String(u"new@example.org"));
    confirm();
    EXPECT_EQ(u16(settings().getString(2)), u"new@example.org");
    EXPECT_TRUE(takeQueued().empty());
}

TEST_F(SettingsFixture, RefusedAccountInputKeepsThePageOpenAndWritesNothing) {
    struct Case {
        const char16_t* name;
        const char16_t* password;
        const char16_t* email;
        const char16_t* error;
    } cases[] = {
        {u"", u"pw", u"new@example.org", u"You must specify values for all fields"},
        {u"reader", u"", u"new@example.org", u"You must specify values for all fields"},
        {u"reader", u"pw", u"not an address", u"The email address is formatted incorrectly"},
    };
    addFolder();
    // Name and password are read-only on the page, so their bad values are planted in the
    // settings, while the email is typed into the control. The first two cases use a well-formed
    // address, which leaves the empty field as the sole reason for refusal.
    for (const Case& c : cases) {
        setAccount(c.name, c.password, u"old@example.org");
        // Set to true first, so that reading false below shows it was cleared somewhere between
        // opening the page and the refusal.
        settings().setBool(8, true, u"350", 1);
        // The window keeps its message boxes across the cases, so the check is for one more than
        // before and not for a fixed number.
        const size_t boxes = ui.window.messageBoxes().size();
        screen->handleCommand(SettingsScreen::CommandAccount);
        control(2).setText(String(c.email));
        confirm();
        ASSERT_EQ(ui.window.messageBoxes().size(), boxes + 1);
        EXPECT_EQ(ui.window.messageBoxes().back().text, std::u16string(c.error));
        EXPECT_TRUE(pageIsOpen()) << "open for correction";
        EXPECT_EQ(u16(settings().getString(2)), u"old@example.org");
        EXPECT_FALSE(settings().getBool(8));
        // The folder added before the loop matters here: without one the queue would stay empty
        // even if the account change had gone through.
        EXPECT_TRUE(takeQueued().empty());
    }
    // Corrected, the same page confirms.
    control(2).setText(String(u"fixed@example.org"));
    // This touches the settings but not the open form, so the corrected address typed just before
    // is still what confirm() reads.
    setAccount(u"reader", u"pw", u"old@example.org");
    confirm();
    EXPECT_FALSE(pageIsOpen());
    EXPECT_EQ(u16(settings().getString(2)), u"fixed@example.org");
}

// Control 0 holds setting 12 as an option index, and controls 1 to 5 hold settings 18 to 22 in the
// same order.
TEST_F(SettingsFixture, TheDisplayPageWritesTheLinkChoiceAndTheFiveCheckBoxes) {
    settings().setInt(12, 2, u"401", 1);
    // Neighbouring boxes start with opposite values, so a page that mixed up two adjacent settings
    // would show the wrong state. Inverting all five then makes every write visible.
    const bool before[] = {true, false, true, false, true};
    for (int i = 0; i < 5; ++i) settings().setBool(18 + i, before[i], nullptr, 1);
    screen->handleCommand(SettingsScreen::CommandDisplay);
    ASSERT_EQ(form().itemCount(), 6);
    EXPECT_EQ(control(0).selection(), 2);
    EXPECT_EQ(form().item(0)->optionCount(), 3);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(control(1 + i).isChecked(), before[i]);
        control(1 + i).setChecked(!before[i]);
    }
    control(0).setSelection(1);
    confirm();
    EXPECT_EQ(settings().getInt(12), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(settings().getBool(18 + i), !before[i]) << "setting " << 18 + i;
}

// Control 1 of this page is the one that reaches setting 28 on confirm, as the next test shows, so
// the typed 99 would be stored if leaving with Back saved the page.
TEST_F(SettingsFixture, CancellingAPageWritesNothing) {
    settings().setInt(28, 10, u"270", 1);
    screen->handleCommand(SettingsScreen::CommandDownload);
    control(1).setText(String(u"99"));
    screen->handleCommand(Controller::CommandBack);
    EXPECT_FALSE(pageIsOpen());
    EXPECT_EQ(settings().getInt(28), 10);
}

// Zero is exempt from the lower limit and is stored as 0, while 15 is lifted to 40. The cases 40
// and 75 show that the limit itself and values above it pass unchanged.
TEST_F(SettingsFixture, TheDownloadIntervalIsRaisedToFortyAndTheAutomaticRefreshUsesIt) {
    struct Case {
        const char16_t* typed;
        int32_t stored;
    } cases[] = {{u"15", 40}, {u"0", 0}, {u"40", 40}, {u"75", 75}};
    for (const Case& c : cases) {
        screen->handleCommand(SettingsScreen::CommandDownload);
        control(0).setText(String(c.typed));
        control(1).setText(String(u"25"));
        control(2).setChecked(false);
        confirm();
        EXPECT_EQ(settings().getInt(27), c.stored) << "typed " << u16(String(c.typed)).size();
        // The interval the screen reports must agree with the stored one, after the limit was
        // applied and not as typed.
        EXPECT_EQ(screen->refreshMinutes(), c.stored);
        EXPECT_EQ(settings().getInt(28), 25);
        EXPECT_FALSE(settings().getBool(33));
    }

    // 15 typed: the next automatic refresh comes after 40 minutes, not 15.
    ScreensHarness::registerUser();
    screen->handleCommand(SettingsScreen::CommandDownload);
    control(0).setText(String(u"15"));
    confirm();
    // Starts the waiting time from a known moment. The tasks this queues are thrown away on the
    // next line, so they cannot be mistaken for an automatic refresh.
    root->refreshNow();
    takeQueued();
    // 16 minutes is past the typed 15 but short of the enforced 40, so a refresh here would mean
    // that the raw input was used.
    ui.clock.advance(16u * 60000u);
    root->onTimer();
    EXPECT_TRUE(takeQueued().empty());
    // 16 + 25 = 41 minutes since the manual refresh, just past the 40-minute limit.
    ui.clock.advance(25u * 60000u);
    root->onTimer();
    const std::vector<int32_t> types = typesOf(takeQueued());
    // Looks for the refresh anywhere in the list, so other tasks queued on the same timer tick do
    // not break the test.
    EXPECT_NE(std::find(types.begin(), types.end(), TaskRefresh), types.end());
}

// Just the third field has its input raised here: 10 becomes 50, while 300 and 20 are stored as
// typed.
TEST_F(SettingsFixture, TheCachePageRaisesTheImageCacheToFifty) {
    screen->handleCommand(SettingsScreen::CommandCache);
    ASSERT_EQ(form().itemCount(), 3);
    control(0).setText(String(u"300"));
    control(1).setText(String(u"20"));
    control(2).setText(String(u"10"));
    confirm();
    EXPECT_EQ(settings().getInt(34), 300);
    EXPECT_EQ(settings().getInt(35), 20);
    EXPECT_EQ(settings().getInt(37), 50);
}

// Through the running frame, so the engine's notice of the save reaches the root as it does
// in the reader.
TEST(SettingsWhileRunning, TheImageCacheFollowsTheCachePageAndRestoredDefaultsAtOnce) {
    ScreensHarness ui;
    ScreensHarness::registerUser();
    // This starting value is also the default that the last step expects back. The 500 in between
    // is what makes both changes of the limit observable.
    settings().setInt(37, 2048, u"390", 1);
    settings().save();
    bool checked = false;
    // The controller is looked up at each call, from inside the steps, and not once before run()
    // has started. The setting counts in kilobytes and the cache limit in bytes, so 2048 becomes
    // 2048 * 1024 = 2097152.
    auto thumbLimit = [&] { return ui.factory.controller()->engine().thumbCache()->limit(); };
    ui.window.addStep([&] {
        ASSERT_EQ(thumbLimit(), 2048 * 1024);
        SettingsScreen* screen = ui.factory.controller()->settingsScreen();
        screen->handleCommand(SettingsScreen::CommandCache);
        ASSERT_NE(screen->form(), nullptr);
        screen->form()->item(2)->control->setText(String(u"500"));
        screen->handleCommand(Controller::CommandDone);
        ASSERT_EQ(settings().getInt(37), 500);
    });
    // The new limit is checked one step after the save, not in the same one, because the engine's
    // notice has to pass through the frame first.
    ui.window.addStep([&] {
        EXPECT_EQ(thumbLimit(), 500 * 1024);
        // What "Restore defaults" posts once the user said Yes.
        ui.factory.controller()->engine().post(TaskReset);
        // The settings are already back at their defaults when post() returns; the cache limit is
        // left to the next step.
        ASSERT_EQ(settings().getInt(37), 2048);
    });
    ui.window.addStep([&] {
        EXPECT_EQ(thumbLimit(), 2048 * 1024);
        // An ASSERT inside a lambda leaves just that lambda, and run() could return 0 without
        // getting this far. The flag proves that the last step was reached.
        checked = true;
    });
    EXPECT_EQ(ui.app->run(), 0);
    EXPECT_TRUE(checked);
}

// The setting holds the size itself and not the position in the list: 128 selects option 5 of 11,
// and choosing option 0 stores the value 0.
TEST_F(SettingsFixture, TheImagesPageSelectsAndStoresTheThumbnailSizeByValue) {
    settings().setInt(26, 128, u"250", 1);
    screen->handleCommand(SettingsScreen::CommandImages);
    ASSERT_EQ(form().item(1)->optionCount(), 11);
    EXPECT_EQ(control(1).selection(), 5);
    EXPECT_EQ(u16(form().item(1)->selectedText()), u"128 pixels");
    control(0).setChecked(false);
    control(1).setSelection(0);
    confirm();
    EXPECT_FALSE(settings().getBool(25));
    EXPECT_EQ(settings().getInt(26), 0);
}

TEST_F(SettingsFixture, TheSharingPagesWriteTheirAccountsAndMaskThePasswords) {
    screen->handleCommand(SettingsScreen::CommandDelicious);
    ASSERT_EQ(form().itemCount(), 4);
    // Masking is checked through the item type. Unlike the account page, these pages let the
    // password be typed, and the plain text must arrive in the settings.
    EXPECT_EQ(form().item(1)->type(), FormItemType::Password);
    control(0).setText(String(u"bookmarker"));
    control(1).setText(String(u"hidden"));
    control(2).setChecked(true);
    control(3).setChecked(false);
    confirm();
    EXPECT_EQ(u16(settings().getString(44)), u"bookmarker");
    EXPECT_EQ(u16(settings().getString(45)), u"hidden");
    EXPECT_TRUE(settings().getBool(46));
    EXPECT_FALSE(settings().getBool(47));

    // Opens the second page on the same screen once the first was confirmed. Its count of three
    // items, against four before, shows that the form was replaced.
    screen->handleCommand(SettingsScreen::CommandTwitter);
    ASSERT_EQ(form().itemCount(), 3);
    EXPECT_EQ(form().item(1)->type(), FormItemType::Password);
    control(0).setText(String(u"poster"));
    control(1).setText(String(u"tweetpw"));
    control(2).setChecked(false);
    confirm();
    EXPECT_EQ(u16(settings().getString(49)), u"poster");
    EXPECT_EQ(u16(settings().getString(50)), u"tweetpw");
    EXPECT_FALSE(settings().getBool(51));
}

TEST_F(SettingsFixture, TheFontPageOffersTheFacesSizesAndFollowsAFaceChange) {
    StringVector faces;
    listFontFaces(faces);
    ASSERT_GE(faces.count(), 2) << "the test needs two installed faces";
    // The stored face is a name, while the page works with its position in the listed faces.
    // Starting on index 1 leaves index 0 free as a real change later on.
    settings().setString(55, faces.get(1), u"131", 1);
    settings().setInt(56, 12, u"141", 1);
    screen->handleCommand(SettingsScreen::CommandScreenFont);
    ASSERT_EQ(form().itemCount(), 2);
    EXPECT_EQ(form().item(0)->optionCount(), faces.count());
    EXPECT_EQ(form().item(0)->selectedIndex, 1);
    EXPECT_EQ(form().item(1)->selectedValue(), 12);
    EXPECT_EQ(u16(form().item(1)->selectedText()), u"12");

    // The user picks another face: the sizes are refilled and 12 kept where offered.
    control(0).setSelection(0);
    // The screen gets to act on a changed face while messages pass through it, so one is fed in
    // after the selection was altered.
    screen->preTranslateMessage({AppMessage::KeyDown, 40, 0});
    IntVector sizes;
    listFontSizes(sizes, faces.get(0));
    ASSERT_EQ(form().item(1)->optionCount(), sizes.count());
    // Which sizes a face has depends on the machine. The expected result is worked out from the
    // list: 12 if it is offered, otherwise the first size.
    bool offers12 = false;
    for (int i = 0; i < sizes.count(); ++i) offers12 = offers12 || sizes.get(i) == 12;
    EXPECT_EQ(form().item(1)->selectedValue(), offers12 ? 12 : sizes.get(0));
    // The form item and its control each keep a selection, and both must move when the sizes are
    // refilled.
    EXPECT_EQ(control(1).selection(), form().item(1)->selectedIndex) << "the control was refreshed";

    confirm();
    EXPECT_EQ(u16(settings().getString(55)), u16(faces.get(0)));
    EXPECT_EQ(settings().getInt(56), offers12 ? 12 : sizes.get(0));
}

TEST_F(SettingsFixture, TheFontPageOpensOnTheFaceAndSizeInUseAndDoneChangesNothing) {
    // The stored face is a phone face that drawing maps to an installed family.
    settings().setString(55, String(u"Nina"), u"131", 1);
    settings().setInt(56, 10, u"141", 1);
    const String inUse = resolvedFontFace(String(u"Nina"));
    ASSERT_FALSE(inUse.isEmpty());
    screen->handleCommand(SettingsScreen::CommandScreenFont);
    ASSERT_EQ(form().itemCount(), 2);
    // The stored name need not be among the offered faces, so the page has to select the family
    // that drawing resolves it to.
    EXPECT_EQ(u16(form().item(0)->selectedText()), u16(inUse));
    EXPECT_EQ(form().item(1)->selectedValue(), 10);
    confirm();
    // Both names are resolved before comparing, because confirming may store the family's own name
    // in place of the phone face without changing what is drawn.
    EXPECT_EQ(u16(resolvedFontFace(settings().getString(55))), u16(inUse));
    EXPECT_EQ(settings().getInt(56), 10);
}

TEST_F(SettingsFixture, AFaceWithoutTheCurrentSizeSelectsItsFirstSize) {
    StringVector faces;
    listFontFaces(faces);
    ASSERT_GE(faces.count(), 1);
    screen->handleCommand(SettingsScreen::CommandScreenFont);
    IntVector sizes;
    listFontSizes(sizes, faces.get(0));
    // Two sizes are needed so that selecting the second can be told apart from falling back to the
    // first.
    ASSERT_GT(sizes.count(), 1);
    // The first argument is the form item to refill, and the last is the size to keep selected if
    // the face offers it.
    screen->fillFontSizes(1, faces.get(0), sizes.get(1));
    EXPECT_EQ(form().item(1)->selectedIndex, 1);
    // A size that the face does not offer must fall back to index 0 and not keep the index 1
    // selected just before.
    screen->fillFontSizes(1, faces.get(0), -3);
    EXPECT_EQ(form().item(1)->selectedIndex, 0);
    EXPECT_EQ(form().item(1)->selectedValue(), sizes.get(0));
    // An unknown face offers nothing; confirming then keeps the stored size.
    settings().setInt(56, 14, u"141", 1);
    screen->fillFontSizes(1, String(u"No Such Face"), 14);
    EXPECT_EQ(form().item(1)->optionCount(), 0);
    // With an empty size list there is no selected value to write, so confirming must leave the
    // stored 14 alone instead of storing a made-up size.
    confirm();
    EXPECT_EQ(settings().getInt(56), 14);
}

TEST_F(SettingsFixture, TheMenuListsItsEntriesAndTheOfflineEntryFollowsTheEngine) {
    // Starts from a known state, since the first label expected below depends on it.
    root->engine().setOffline(false);
    root->handleCommand(MainController::CommandSettings);
    SettingsMenu* menu = screen->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isShown());
    EXPECT_EQ(root->currentScreen(), menu);
    std::vector<int32_t> commands;
    for (int i = 0; i < menu->list()->childCount(); ++i) {
        // The cast is unchecked, so it holds as long as the list's children are all buttons. The
        // comparison after the loop covers the order of the entries as well as their presence.
        commands.push_back(static_cast<ButtonWidget*>(menu->list()->childAt(i))->command());
    }
    EXPECT_EQ(commands, (std::vector<int32_t>{24, 25, 26, 27, 28, 29, 31, 33, 49, 35, 57, 58}));

    const bool networkOnline = !root->engine().isOffline();
    ASSERT_TRUE(networkOnline);
    // The label names what pressing the button will do, not the current state: it reads "Go
    // offline" while the engine is online.
    EXPECT_EQ(u16(menu->offlineButton()->label().text().toString()), u"Go offline");
    menu->handleCommand(SettingsScreen::CommandToggleOffline);
    EXPECT_TRUE(root->engine().isOffline());
    ToolkitCanvas canvas(240, 320);
    Graphics g(canvas.surface);
    menu->render(g);
    EXPECT_EQ(u16(menu->offlineButton()->label().text().toString()), u"Go online");
    menu->handleCommand(SettingsScreen::CommandToggleOffline);
    EXPECT_FALSE(root->engine().isOffline());
    EXPECT_EQ(u16(menu->offlineButton()->label().text().toString()), u"Go offline");

    // A page opened from the menu returns to it once confirmed.
    menu->handleCommand(SettingsScreen::CommandCache);
    EXPECT_EQ(root->currentScreen(), screen);
    confirm();
    // Confirming leaves the form closing, so the return to the menu is checked after the screen
    // has been drawn once more.
    screen->render(g);
    EXPECT_EQ(root->currentScreen(), menu);
}

TEST_F(SettingsFixture, ResetAndDefaultsAskFirstAndDoNothingOnNo) {
    root->handleCommand(MainController::CommandSettings);
    SettingsMenu* menu = screen->menu();
    EngineWriter* writer = root->engine().writer();
    settings().setInt(27, 90, u"260", 1);

    // The answer has to be scripted before the command, because the question is put and answered
    // while handleCommand() runs.
    ui.window.scriptAnswer(7);  // No
    menu->handleCommand(SettingsMenu::CommandResetData);
    ui.window.scriptAnswer(7);
    menu->handleCommand(SettingsMenu::CommandDefaults);
    ASSERT_EQ(ui.window.messageBoxes().size(), 2u);
    EXPECT_EQ(ui.window.messageBoxes()[0].text, u"Are you sure you want to delete all articles for all feeds?");
    EXPECT_EQ(ui.window.messageBoxes()[1].text, u"Do you want to restore settings to the defaults?");
    // Deleting the articles goes through the writer, so its size shows whether the reset was
    // started. Here both questions were answered No, and it must still be empty.
    EXPECT_EQ(writer->size(), 0);
    EXPECT_EQ(settings().getInt(27), 90);

    ui.window.scriptAnswer(6);  // Yes
    menu->handleCommand(SettingsMenu::CommandResetData);
    // The same command that left the writer empty after No now gives it exactly one entry.
    EXPECT_EQ(writer->size(), 1);
    ui.window.scriptAnswer(6);
    menu->handleCommand(SettingsMenu::CommandDefaults);
    // The defaults are in force as soon as the command returns, with 90 replaced by 120.
    EXPECT_EQ(settings().getInt(27), 120);
}
