// The e-mail, delicious and Twitter forms: where each choice of the "Send article to?" pop-up
// leads, the address check, what each form posts to the engine, and the missing-account hints.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/engine/EngineQueue.h"
#include "data/engine/EngineTask.h"
#include "platform/services/BrandProfile.h"
#include "platform/services/SettingsStore.h"
#include "ScreensHarness.h"
#include "tests/data/engine/EngineHarness.h"
#include "tests/ui/toolkit/RecordingController.h"
#include "tests/ui/toolkit/TestScreenStack.h"
#include "tests/support/TestFolders.h"
#include "ui/screens/ContactChooserScreen.h"
#include "ui/screens/DeliciousSendScreen.h"
#include "ui/screens/EmailFormScreen.h"
#include "ui/screens/MainScreen.h"
#include "ui/screens/TwitterSendScreen.h"
#include "ui/toolkit/ButtonWidget.h"
#include "ui/toolkit/FormControl.h"
#include "ui/toolkit/VerticalListPanel.h"

namespace {

constexpr int32_t CommandConfirm = 2031;  // "Done" of the form's bar

std::u16string u16(const String& s) { return std::u16string(s.text()); }
// Expected texts are loaded from the string resources by number, so the tests do not depend on the
// wording.
std::u16string resource(int32_t id) { return u16(String(id, true)); }

// Gives each test an engine, a screen stack and a recording owner. The screens themselves are
// local to the tests, so the objects they refer to outlive them. A form's result is read as the
// task it leaves in the engine's queue.
class SendScreens : public EngineHarness {
protected:
    void SetUp() override {
        EngineHarness::SetUp();
        makeEngine();
    }

    // What the screens posted, taken out of the workers' queue.
    std::vector<std::unique_ptr<EngineTask>> posted() { return engine->queue()->takePending(); }

    // The commands come in display order. The cast is unchecked, so the menu's list must hold
    // nothing but buttons.
    static std::vector<int32_t> buttonCommands(PopupMenu& menu) {
        std::vector<int32_t> commands;
        for (int i = 0; i < menu.list()->childCount(); ++i) {
            commands.push_back(static_cast<ButtonWidget*>(menu.list()->childAt(i))->command());
        }
        return commands;
    }

    // Types into the open form's field as the user would, replacing what it held.
    static void typeInto(FormHost& host, int32_t item, const char16_t* text) {
        // The control belongs to the open form, so the form must be up before this is called. Item
        // numbers come from the host's own accessors, such as emailItem().
        FormControl* control = host.form()->item(item)->control;
        ASSERT_NE(control, nullptr);
        control->setText(String(text));
    }

    // A confirmed form can still exist while it closes, so a null check is not enough: the state
    // has to be below closing as well.
    static bool formIsUp(FormHost& host) { return host.form() && host.form()->state() < Form::StateClosing; }

    // Delicious uses the settings 44 and 45, Twitter 49 and 50, user name first. An empty string
    // counts as not set.
    static void setAccount(int32_t userId, const char16_t* user, int32_t passwordId, const char16_t* password) {
        settings().setString(userId, String(user), u"u", 1);
        settings().setString(passwordId, String(password), u"p", 1);
    }

    // The stack holds pointers to the screens that are shown. Tests that create a screen in a loop
    // clear it at the end of each round, before that screen is destroyed.
    TestScreenStack stack;
    RecordingController owner;
};

TEST_F(SendScreens, SendArticleAsksWhereAndMyselfPostsTheMailAtOnceWithoutAForm) {
    EmailFormScreen mail(&owner, *engine);
    mail.startSendArticle(7);
    SendToMenu& menu = mail.sendToMenu();
    ASSERT_EQ(stack.current(), &menu);
    // An article offers three ways. The first, 50, is missing from the invitation's menu, where
    // sending to oneself makes no sense.
    EXPECT_EQ(buttonCommands(menu), (std::vector<int32_t>{50, 2026, 2048}));
    EXPECT_EQ(menu.menuId(), Controller::MenuBarBack);

    menu.handleCommand(EmailFormScreen::CommandMyself);
    EXPECT_FALSE(menu.isShown());
    EXPECT_EQ(stack.size(), 0u);
    // No form was built at all, which is stronger than a form that has been closed.
    EXPECT_EQ(mail.form(), nullptr);
    auto tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->type, TaskMail);
    EXPECT_EQ(tasks[0]->id1, 7);
    // In place of an address the task carries this marker, and the message stays empty because the
    // user was not asked for one.
    EXPECT_EQ(u16(tasks[0]->text1), u".me");
    EXPECT_TRUE(tasks[0]->text2.isEmpty());
}

TEST_F(SendScreens, SendArticleToATypedAddressPostsTheArticleAddressAndMessage) {
    EmailFormScreen mail(&owner, *engine);
    mail.startSendArticle(7);
    // A second start shows the same three buttons, not six.
    mail.startSendArticle(7);
    EXPECT_EQ(buttonCommands(mail.sendToMenu()).size(), 3u);
    mail.sendToMenu().handleCommand(EmailFormScreen::CommandEmail);
    ASSERT_TRUE(formIsUp(mail));
    // The form has taken the pop-up's place as the current screen.
    EXPECT_EQ(stack.current(), &mail);
    const FormItem* email = mail.form()->item(mail.emailItem());
    EXPECT_EQ(email->type(), FormItemType::Text);
    // The label is the resource text with a colon added by the form.
    EXPECT_EQ(u16(email->label()), resource(2160) + u":");
    EXPECT_EQ(u16(mail.form()->item(mail.messageItem())->label()), resource(2235) + u":");
    EXPECT_EQ(mail.form()->menuId(), Controller::MenuBarDoneBack);

    typeInto(mail, mail.emailItem(), u"friend@example.org");
    typeInto(mail, mail.messageItem(), u"Read this & that");
    mail.handleCommand(CommandConfirm);
    EXPECT_FALSE(formIsUp(mail));
    auto tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->type, TaskMail);
    EXPECT_EQ(tasks[0]->id1, 7);
    // As typed: the request layer encodes the fields.
    EXPECT_EQ(u16(tasks[0]->text1), u"friend@example.org");
    EXPECT_EQ(u16(tasks[0]->text2), u"Read this & that");
    // The third text marks an invitation, so a mail that sends an article must leave it empty.
    EXPECT_TRUE(tasks[0]->text3.isEmpty());
    EXPECT_TRUE(owner.boxes.empty());
}

TEST_F(SendScreens, AnAddressThatIsNoEmailAddressIsRefusedAndTheFormStaysOpenWithTheText) {
    // In turn: nothing at all, no at sign, a dot but no at sign, nothing before the at sign, and a
    // domain without a dot.
    for (const char16_t* bad : {u"", u"friend", u"friend.example.org", u"@example.org", u"friend@org"}) {
        SCOPED_TRACE(::testing::Message() << "address of " << std::u16string(bad).size() << " characters");
        // The owner is shared by the rounds, so boxes of the previous address are dropped first;
        // otherwise the exact comparison below would fail.
        owner.boxes.clear();
        EmailFormScreen mail(&owner, *engine);
        mail.startSendArticle(7);
        mail.sendToMenu().handleCommand(EmailFormScreen::CommandEmail);
        typeInto(mail, mail.emailItem(), bad);
        typeInto(mail, mail.messageItem(), u"kept");
        mail.handleCommand(CommandConfirm);
        // The recorder writes the kind of box before its text. Exactly one box is expected, and it
        // must be an error.
        EXPECT_EQ(owner.boxes, (std::vector<std::u16string>{u"error:" + resource(2114)}));
        EXPECT_TRUE(formIsUp(mail));
        EXPECT_TRUE(posted().empty());
        EXPECT_EQ(u16(mail.form()->item(mail.messageItem())->control->text()), u"kept");
        // Corrected, the same form sends.
        typeInto(mail, mail.emailItem(), u"friend@example.org");
        mail.handleCommand(CommandConfirm);
        EXPECT_FALSE(formIsUp(mail));
        EXPECT_EQ(posted().size(), 1u);
        stack.screens().clear();
    }
}

TEST_F(SendScreens, TellAFriendOffersContactOrEmailAndSendsTheInvitationWithTheFlag) {
    EmailFormScreen mail(&owner, *engine);
    mail.startSendArticle(7);
    // The pop-up is closed without a choice, which leaves article 7 behind in the same screen
    // object. The next start has to clear it.
    mail.sendToMenu().dismiss();
    mail.startTellAFriend();
    // The same pop-up now holds two buttons: it is refilled for the mode on each start.
    EXPECT_EQ(buttonCommands(mail.sendToMenu()), (std::vector<int32_t>{2026, 2048}));
    mail.sendToMenu().handleCommand(EmailFormScreen::CommandForm);
    ASSERT_TRUE(formIsUp(mail));
    // The invitation names the mobile site.
    const std::u16string invitation = resource(2073) + u" " + mobileSiteUrl();
    EXPECT_EQ(u16(mail.form()->item(mail.messageItem())->control->text()), invitation);

    typeInto(mail, mail.emailItem(), u"friend@example.org");
    mail.handleCommand(CommandConfirm);
    auto tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    // Not the article of the earlier start.
    EXPECT_EQ(tasks[0]->id1, 0);
    EXPECT_EQ(u16(tasks[0]->text2), invitation);
    // The value 1 in the third text tells the engine that this mail is an invitation; the other
    // forms leave it empty.
    EXPECT_EQ(u16(tasks[0]->text3), u"1");
}

TEST_F(SendScreens, FeedbackShowsTheBrandsAddressReadOnlyAndSendsWithoutArticleOrFlag) {
    EmailFormScreen mail(&owner, *engine);
    // Begins with an article on purpose, so that an id1 of 0 at the end shows the feedback form
    // did not inherit the 7.
    mail.startSendArticle(7);
    mail.sendToMenu().dismiss();
    mail.startFeedback();
    ASSERT_TRUE(formIsUp(mail));
    const FormItem* email = mail.form()->item(mail.emailItem());
    // The address is fixed, so the item has a different type here than the editable field of the
    // other modes.
    EXPECT_EQ(email->type(), FormItemType::ReadOnlyMultiLine);
    EXPECT_EQ(u16(email->control->text()), std::u16string(feedbackAddress()));
    EXPECT_FALSE(email->control->isEditable());

    typeInto(mail, mail.messageItem(), u"Lovely reader");
    mail.handleCommand(CommandConfirm);
    auto tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->id1, 0);
    // The address comes along even though the user could not type it.
    EXPECT_EQ(u16(tasks[0]->text1), std::u16string(feedbackAddress()));
    EXPECT_EQ(u16(tasks[0]->text2), u"Lovely reader");
    EXPECT_TRUE(tasks[0]->text3.isEmpty());
}

TEST_F(SendScreens, AMailtoLinkOpensTheFormAtItsAddressEvenAfterTheFeedbackForm) {
    EmailFormScreen mail(&owner, *engine);
    mail.startFeedback();
    // The feedback form has used the address item as read-only. A new form must be built with the
    // editable type again, and with the address from the link.
    mail.closeForm();
    mail.composeTo(String(u"desk@example.org"));
    ASSERT_TRUE(formIsUp(mail));
    const FormItem* email = mail.form()->item(mail.emailItem());
    EXPECT_EQ(email->type(), FormItemType::Text);
    EXPECT_EQ(u16(email->control->text()), u"desk@example.org");
    // The link gives an address only, so the message starts out empty.
    EXPECT_TRUE(mail.form()->item(mail.messageItem())->control->text().isEmpty());
    mail.handleCommand(CommandConfirm);
    auto tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->id1, 0);
    EXPECT_EQ(u16(tasks[0]->text1), u"desk@example.org");
}

TEST_F(SendScreens, AMailtoLinkAfterTellAFriendSendsAPlainMailWithoutTheInvitationFlag) {
    EmailFormScreen mail(&owner, *engine);
    mail.startTellAFriend();
    // The invitation is given up before a form opens, but the screen has already been switched to
    // that mode. Composing must switch it back, or the mail would go out with the flag and the
    // invitation text.
    mail.sendToMenu().handleCommand(Controller::CommandBack);
    mail.composeTo(String(u"desk@example.org"));
    ASSERT_TRUE(formIsUp(mail));
    EXPECT_TRUE(mail.form()->item(mail.messageItem())->control->text().isEmpty());
    mail.handleCommand(CommandConfirm);
    auto tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->type, TaskMail);
    EXPECT_EQ(tasks[0]->id1, 0);
    EXPECT_EQ(u16(tasks[0]->text1), u"desk@example.org");
    EXPECT_TRUE(tasks[0]->text3.isEmpty()) << "not sent as an invitation";
}

TEST_F(SendScreens, ContactOpensTheFormAndWithoutAChosenContactLeavesTheAddressEmpty) {
    // The contacts folder is there but holds no card with an address.
    const auto contacts = testsupport::freshFolder("no-contacts");
    // The variable points the contact lookup at this folder and is put in place before the command
    // that reads it.
    testsupport::ScopedVariable folder("TOLVANE_CONTACTS_DIR", contacts.c_str());
    EmailFormScreen mail(&owner, *engine);
    mail.startSendArticle(7);
    mail.sendToMenu().handleCommand(EmailFormScreen::CommandContact);
    EXPECT_FALSE(mail.sendToMenu().isShown());
    ASSERT_TRUE(formIsUp(mail));
    // With no address to offer, the chooser is skipped and the form itself is on top.
    EXPECT_EQ(stack.current(), &mail);
    // The user can still type an address by hand; nothing has been posted yet.
    EXPECT_TRUE(mail.form()->item(mail.emailItem())->control->text().isEmpty());
    EXPECT_TRUE(posted().empty());
}

TEST_F(SendScreens, ContactOffersTheContactsAddressesAndTheChosenOneJoinsTheField) {
    // This time the folder holds prepared cards, so the chooser has something to list.
    testsupport::ScopedVariable folder("TOLVANE_CONTACTS_DIR", TOLVANE_FIXTURES "/contacts");
    EmailFormScreen mail(&owner, *engine);
    mail.startSendArticle(7);
    mail.sendToMenu().handleCommand(EmailFormScreen::CommandContact);
    ASSERT_TRUE(formIsUp(mail));
    ContactChooserScreen& chooser = mail.contactChooser();
    // The form is already open underneath, and the chooser lies over it on the stack.
    ASSERT_EQ(stack.current(), &chooser);
    // Counts addresses, not people: it is the number of links the user can pick from.
    EXPECT_EQ(chooser.addressCount(), 4);
    const std::u16string shown(chooser.view().text().toString().text());
    EXPECT_NE(shown.find(u"Ann Reader <ann@example.org>"), std::u16string::npos) << toUtf8(String(shown.c_str()));
    EXPECT_NE(shown.find(u"Cleo, the Pilot <cleo@harbour.example>"), std::u16string::npos);

    // Choosing works as in any rich text page: select the link, then send the open command. hrefOf
    // builds the same link text that the chooser gave to the address.
    auto chooseLink = [&](const char16_t* address) {
        chooser.view().selectHref(ContactChooserScreen::hrefOf(String(address)));
        chooser.handleCommand(Controller::CommandOpen);
    };
    chooseLink(u"bob@quay.example");
    EXPECT_EQ(stack.current(), &mail);
    // The field was empty, so the address goes in without a separator.
    EXPECT_EQ(u16(mail.form()->item(mail.emailItem())->control->text()), u"bob@quay.example");
    // A second contact joins the first; Back on the chooser adds nothing.
    mail.pickContact();
    chooseLink(u"ann@example.org");
    mail.pickContact();
    // Backing out must leave the field as it was, with the two addresses chosen so far.
    chooser.handleCommand(Controller::CommandBack);
    EXPECT_EQ(stack.current(), &mail);
    EXPECT_EQ(u16(mail.form()->item(mail.emailItem())->control->text()), u"bob@quay.example;ann@example.org");

    // A list joined by semicolons has to pass the form's address check like a single address.
    mail.handleCommand(CommandConfirm);
    auto tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(u16(tasks[0]->text1), u"bob@quay.example;ann@example.org");
}

TEST_F(SendScreens, AChosenContactsAddressJoinsTheAddressesAlreadyTyped) {
    struct Case {
        const char16_t* field;
        const char16_t* result;
    };
    // The three cases cover the separator: none after an empty field, no second one after a
    // trailing semicolon, and one inserted after a bare address.
    for (const Case& c : {Case{u"", u"c@example.org"}, Case{u"a@example.org;", u"a@example.org;c@example.org"},
                          Case{u"a@example.org", u"a@example.org;c@example.org"}}) {
        const String joined = EmailFormScreen::withContactAddress(String(c.field), String(u"c@example.org"));
        EXPECT_EQ(u16(joined), c.result);
        // The joined text must still be accepted by the check that the form makes on sending.
        EXPECT_TRUE(joined.isEmail());
    }
}

TEST_F(SendScreens, UnknownPopupCommandsGoToTheOwner) {
    EmailFormScreen mail(&owner, *engine);
    mail.startSendArticle(7);
    // The pop-up does not know 2014, so it passes the command on and stays open. Back, by
    // contrast, it handles itself and closes.
    mail.sendToMenu().handleCommand(2014);
    EXPECT_EQ(owner.commands, (std::vector<int32_t>{2014}));
    EXPECT_TRUE(mail.sendToMenu().isShown());
    mail.sendToMenu().handleCommand(Controller::CommandBack);
    EXPECT_FALSE(mail.sendToMenu().isShown());
    EXPECT_TRUE(posted().empty());
}

TEST_F(SendScreens, WithoutBothAccountSettingsOnlyTheHintIsShown) {
    struct Case {
        const char16_t* user;
        const char16_t* password;
    };
    // Nothing set, only a user, only a password: each of the three must count as no account.
    for (const Case& c : {Case{u"", u""}, Case{u"reader", u""}, Case{u"", u"secret"}}) {
        owner.boxes.clear();
        // Both services get the same incomplete pair, so one round tests both screens.
        setAccount(44, c.user, 45, c.password);
        setAccount(49, c.user, 50, c.password);
        DeliciousSendScreen delicious(&owner, *engine);
        delicious.open(String(u"Title"), String(u"http://example.test/a"));
        TwitterSendScreen twitter(&owner, *engine);
        twitter.open(String(u"Title"), String(u"http://example.test/a"));
        // The form is not even built, and nothing is pushed on the stack.
        EXPECT_EQ(delicious.form(), nullptr);
        EXPECT_EQ(twitter.form(), nullptr);
        EXPECT_EQ(stack.size(), 0u);
        // The order follows the calls, Delicious before Twitter, and the boxes are hints rather
        // than errors.
        EXPECT_EQ(owner.boxes, (std::vector<std::u16string>{u"info:" + resource(2359), u"info:" + resource(2376)}));
        EXPECT_TRUE(posted().empty());
    }
}

TEST_F(SendScreens, DeliciousPostsTitleLinkNotesAndTagsWithTheDoNotShareFlag) {
    setAccount(44, u"reader", 45, u"secret");
    for (bool doNotShare : {false, true}) {
        // Setting 46 is the stored choice that ticks the box when the form opens. The test changes
        // the setting, not the box, so it also covers the path from setting to task.
        settings().setBool(46, doNotShare, u"500", 1);
        DeliciousSendScreen delicious(&owner, *engine);
        delicious.open(String(u"Tides tonight"), String(u"http://example.test/a?x=1&y=2"));
        ASSERT_TRUE(formIsUp(delicious));
        EXPECT_EQ(u16(delicious.form()->title()), resource(2354));
        const Form& form = *delicious.form();
        EXPECT_EQ(form.item(delicious.doNotShareItem())->type(), FormItemType::CheckBox);
        EXPECT_EQ(form.item(delicious.doNotShareItem())->control->isChecked(), doNotShare);
        EXPECT_EQ(u16(form.item(delicious.titleItem())->control->text()), u"Tides tonight");
        EXPECT_EQ(u16(form.item(delicious.tagsItem())->label()), resource(2364) + u":");

        typeInto(delicious, delicious.notesItem(), u"worth a read");
        typeInto(delicious, delicious.tagsItem(), u"sea tides");
        delicious.handleCommand(CommandConfirm);
        EXPECT_FALSE(formIsUp(delicious));
        auto tasks = posted();
        ASSERT_EQ(tasks.size(), 1u);
        EXPECT_EQ(tasks[0]->type, TaskPostDelicious);
        // The flag travels in the numeric field, as 1 when the box is ticked and 0 when not.
        EXPECT_EQ(tasks[0]->id1, doNotShare ? 1.0 : 0.0);
        EXPECT_EQ(u16(tasks[0]->text1), u"Tides tonight");
        // The link keeps its question mark and ampersand; it is put into the task unencoded.
        EXPECT_EQ(u16(tasks[0]->text2), u"http://example.test/a?x=1&y=2");
        EXPECT_EQ(u16(tasks[0]->text3), u"worth a read");
        EXPECT_EQ(u16(tasks[0]->text4), u"sea tides");
        stack.screens().clear();
    }
}

TEST_F(SendScreens, TwitterTakesAtMost109CharactersAndPostsTheTextWithTheLink) {
    setAccount(49, u"reader", 50, u"secret");
    TwitterSendScreen twitter(&owner, *engine);
    twitter.open(String(u"Short title"), String(u"http://example.test/a"));
    ASSERT_TRUE(formIsUp(twitter));
    EXPECT_EQ(u16(twitter.form()->title()), resource(2371));
    FormControl* field = twitter.form()->item(twitter.textItem())->control;
    // The limit belongs to the text field alone. The link is posted separately and does not use up
    // any of the 109 characters.
    EXPECT_EQ(twitter.form()->item(twitter.textItem())->maxLength, 109);
    EXPECT_EQ(u16(field->text()), u"Short title");
    // Fills the field to one below the limit, so that the next insert, the 109th character, is
    // accepted and the 110th refused.
    field->setText(String(std::u16string(108, u'x').c_str()));
    EXPECT_TRUE(field->insert(u'y'));
    EXPECT_FALSE(field->insert(u'z'));
    twitter.handleCommand(CommandConfirm);
    EXPECT_FALSE(formIsUp(twitter));
    auto tasks = posted();
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0]->type, TaskPostTwitter);
    // The refused letter must not show up in the posted text: 108 times x and one y.
    EXPECT_EQ(u16(tasks[0]->text1), std::u16string(108, u'x') + u"y");
    EXPECT_EQ(u16(tasks[0]->text2), u"http://example.test/a");
}

TEST_F(SendScreens, ATwitterTitleTooLongForTheFieldIsCutToFitButNeverInsideACharacter) {
    setAccount(49, u"reader", 50, u"secret");
    struct Case {
        std::u16string title;
        std::u16string preset;
    };
    const std::u16string pair = u"\U0001F30A";  // two UTF-16 units
    // A title of 120 units is cut to 109. With 108 letters and a pair, 110 units, a cut at 109
    // would split the pair, so it is dropped whole. With 107 letters the pair ends exactly at 109
    // and stays, and just the b goes.
    for (const Case& c : {Case{std::u16string(120, u'a'), std::u16string(109, u'a')},
                          Case{std::u16string(108, u'a') + pair, std::u16string(108, u'a')},
                          Case{std::u16string(107, u'a') + pair + u"b", std::u16string(107, u'a') + pair}}) {
        TwitterSendScreen twitter(&owner, *engine);
        twitter.open(String(c.title.c_str()), String(u"http://example.test/a"));
        ASSERT_TRUE(formIsUp(twitter));
        EXPECT_EQ(u16(twitter.form()->item(twitter.textItem())->control->text()), c.preset);
        // The screen ends with this round of the loop while the stack belongs to the fixture, so
        // its pointer is removed first.
        stack.screens().clear();
    }
}

TEST_F(SendScreens, TheFormsOwnMenusCloseOnTheirCommandAndPassTheRestOn) {
    DeliciousSendScreen delicious(&owner, *engine);
    TwitterSendScreen twitter(&owner, *engine);
    struct Case {
        PopupMenu* menu;
        int32_t close;
    };
    // The menus are shown without an open form or an account; they have to work on their own. 47
    // closes the first and 48 the second.
    for (const Case& c : {Case{&delicious.tagMenu(), 47}, Case{&twitter.menu(), 48}}) {
        EXPECT_EQ(c.menu->title(), nullptr);
        EXPECT_EQ(c.menu->menuId(), Controller::MenuBarBack);
        c.menu->show();
        c.menu->handleCommand(2014);
        EXPECT_TRUE(c.menu->isShown());
        c.menu->handleCommand(c.close);
        EXPECT_FALSE(c.menu->isShown());
        EXPECT_EQ(stack.size(), 0u);
    }
    // One 2014 from each menu; the closing commands do not reach the owner.
    EXPECT_EQ(owner.commands, (std::vector<int32_t>{2014, 2014}));
}

// The main screen opens the forms from its menu, the article screen's share buttons and links.
struct MainScreenSends : ::testing::Test {
    void SetUp() override {
        // The root comes without the frame's start-up, so the test pushes the main screen itself
        // and its tab pages are the recording ones.
        root = &ui.makeRoot();
        ASSERT_TRUE(root->engine().isOpen());
        screen.reset(static_cast<MainScreen*>(ui.factory.createMainScreen(*ui.app, root->appRoot())));
        root->pushScreen(screen.get());
    }
    // The root is deleted when the harness goes, so the screen must be gone before that.
    void TearDown() override { screen.reset(); }

    ScreensHarness ui;
    MainController* root = nullptr;
    std::unique_ptr<MainScreen> screen;
};

TEST_F(MainScreenSends, TellAFriendAndSendByMailAskWhereFeedbackAndMailtoOpenTheForm) {
    screen->handleCommand(MainScreen::CommandTellAFriend);
    EXPECT_EQ(root->currentScreen(), &screen->emailForm().sendToMenu());
    EXPECT_EQ(screen->emailForm().mode(), EmailFormScreen::ModeTellAFriend);
    // Back on the pop-up uncovers the main screen again, which the next step needs as its starting
    // point.
    screen->emailForm().sendToMenu().handleCommand(Controller::CommandBack);
    EXPECT_EQ(root->currentScreen(), screen.get());

    screen->sendByMail(7);
    EXPECT_EQ(root->currentScreen(), &screen->emailForm().sendToMenu());
    // The article number reaches the form through the main screen, and it replaces the invitation
    // mode of the step before.
    EXPECT_EQ(screen->emailForm().articleId(), 7);
    screen->emailForm().sendToMenu().handleCommand(Controller::CommandBack);

    screen->handleCommand(MainScreen::CommandFeedback);
    EXPECT_EQ(root->currentScreen(), &screen->emailForm());
    EXPECT_EQ(screen->emailForm().mode(), EmailFormScreen::ModeFeedback);

    // The feedback form is still open here. The link has to replace it, with its own address in
    // the field instead of the fixed one.
    screen->composeMailTo(String(u"desk@example.org"));
    const Form* form = screen->emailForm().form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(u16(form->item(screen->emailForm().emailItem())->control->text()), u"desk@example.org");
}

TEST_F(MainScreenSends, DeliciousAndTwitterOpenTheirFormsOnlyWithAnAccount) {
    screen->sendToDelicious(String(u"Title"), String(u"http://example.test/a"));
    EXPECT_EQ(screen->deliciousForm().form(), nullptr);
    // The hint travels up from the form through the screen to the window, where it becomes a real
    // message box.
    ASSERT_EQ(ui.window.messageBoxes().size(), 1u);
    EXPECT_EQ(ui.window.messageBoxes()[0].text, resource(2359));

    // The account is stored while the screen already exists; the settings are read when the form
    // opens, so it takes effect at once.
    settings().setString(49, String(u"reader"), u"514", 1);
    settings().setString(50, String(u"secret"), u"515", 1);
    screen->sendToTwitter(String(u"Title"), String(u"http://example.test/a"));
    EXPECT_EQ(root->currentScreen(), &screen->twitterForm());
    EXPECT_EQ(u16(screen->twitterForm().link()), u"http://example.test/a");
    // Still the one box from Delicious: opening Twitter with an account adds none.
    EXPECT_EQ(ui.window.messageBoxes().size(), 1u);
}

}  // namespace
