// The drawn dialog of a form: focus, typing through the frame's key messages, the Back key, the
// remaining-characters counter, confirming and going back, choices, check boxes, number fields,
// scrolling and taps.
#include <gtest/gtest.h>

#include <cctype>

#include <string>

#include "FormTestSupport.h"
#include "RecordingController.h"
#include "ToolkitCanvas.h"
#include "platform/graphics/Fonts.h"
#include "ui/toolkit/FormControl.h"
#include "ui/toolkit/NativeForm.h"
#include "ui/toolkit/WrappedText.h"

namespace {

constexpr int32_t LabelRefresh = 2014;  // "Refresh articles"

// Copying into a std::u16string makes EXPECT_EQ compare the characters themselves with a u""
// literal.
std::u16string text(const String& s) { return std::u16string(s.text()); }

AppMessageRecord keyDown(int32_t key) { return {AppMessage::KeyDown, static_cast<uintptr_t>(key), 0}; }
// The character travels in the same place as keyDown's key code, so only the message number tells
// a key press from a typed character.
AppMessageRecord typed(char16_t ch) { return {NativeForm::CharMessage, ch, 0}; }
AppMessageRecord backReleased() {
    // The key code is carried twice: alone, and shifted up 16 bits (27 << 16 = 0x1B0000) with the
    // release flag joined in below it.
    return {AppMessage::HotKey, 27, (intptr_t{27} << 16) | AppMessage::HotKeyRelease};
}

// Base of the form tests: a recording owner stands in for the application, and a 120 by 160 canvas
// is the current surface while a test runs. The canvas must stay declared before the Graphics,
// which is built on its surface. TearDown takes the surface back out because the canvas dies with
// the fixture.
struct NativeFormFixture : ::testing::Test {
    RecordingController owner;
    ToolkitCanvas canvas{120, 160};
    Graphics g{canvas.surface};
    void SetUp() override { setCurrentSurface(&canvas.surface); }
    void TearDown() override { setCurrentSurface(nullptr); }

    // As a keyboard types: a letter's or digit's key press, then its character.
    void type(NativeForm& form, const std::string& keys) {
        for (char c : keys) {
            // Punctuation and spaces send only their character. The cast matters because isalnum
            // and toupper are undefined for negative char values.
            if (std::isalnum(static_cast<unsigned char>(c))) {
                // Key codes for letters are the capitals: 'a' is sent as key 65 and then as
                // character 97. The form must report both messages as taken, even when the field
                // refuses the character.
                EXPECT_TRUE(form.preTranslateMessage(keyDown(std::toupper(static_cast<unsigned char>(c)))));
            }
            EXPECT_TRUE(form.preTranslateMessage(typed(static_cast<char16_t>(c))));
        }
    }
};

}  // namespace

// The opening tag is never closed in this title, and the stripping must cope with that too.
TEST_F(NativeFormFixture, ATitleWithMarkupShowsItsTextOnly) {
    NativeForm form(&owner, String(u"<b>Change settings for?"), 0, nullptr, nullptr);
    EXPECT_EQ(text(form.title()), u"Change settings for?");
}

// Captions are StaticText and ReadOnlyText items. A ReadOnlyMultiLine item does take the focus, as
// a later test shows. With nothing to focus, focusedItem() is -1.
TEST_F(NativeFormFixture, TheFirstFieldThatIsNotACaptionTakesTheFocus) {
    NativeForm captions(&owner, String(), 0, nullptr, nullptr);
    captions.addText(FormItemType::StaticText, LabelRefresh, nullptr, 0);
    captions.addText(FormItemType::ReadOnlyText, String(u"plain"), nullptr, 0);
    captions.show();
    EXPECT_EQ(captions.focusedItem(), -1);
    // The action key in a dialog without fields confirms nothing.
    EXPECT_TRUE(captions.preTranslateMessage(keyDown(13)));
    EXPECT_EQ(captions.state(), Form::StateShown);
    EXPECT_TRUE(owner.commands.empty());

    NativeForm fields(&owner, String(), 0, nullptr, nullptr);
    fields.addText(FormItemType::StaticText, LabelRefresh, nullptr, 0);
    fields.addCheckBox(LabelRefresh, false);
    fields.addText(FormItemType::Text, LabelRefresh, nullptr, 0);
    fields.show();
    // Items are numbered from 0 in the order they are added, so the caption is 0 and the check box
    // 1.
    EXPECT_EQ(fields.focusedItem(), 1);
    EXPECT_TRUE(fields.preTranslateMessage(keyDown(40)));
    EXPECT_EQ(fields.focusedItem(), 2);
    // At the last field the key is still reported as taken, but the focus stays where it is rather
    // than wrapping round.
    EXPECT_TRUE(fields.preTranslateMessage(keyDown(40)));
    EXPECT_EQ(fields.focusedItem(), 2);
    // The first press goes from 2 to 1. The second finds only the caption at 0 and leaves the
    // focus on 1.
    EXPECT_TRUE(fields.preTranslateMessage(keyDown(38)));
    EXPECT_TRUE(fields.preTranslateMessage(keyDown(38)));
    EXPECT_EQ(fields.focusedItem(), 1);
}

// The counter is part of the label text and shows the limit minus the current length: 20 at first,
// 20 - 3 = 17 after "abc", and 18 once Back has removed one character.
TEST_F(NativeFormFixture, ALimitedFieldCountsDownAndStopsAtItsLimit) {
    NativeForm form(&owner, String(), 0, nullptr, nullptr);
    const int field = form.addText(FormItemType::Text, String(u"Message:"), nullptr, 20);
    form.show();
    // The pointer is taken once after show() and read throughout, so typing has to update this
    // same label control and not put a new one in its place.
    WrappedText* label = form.item(field)->labelControl;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(text(label->text()), u"Message: (20)");
    type(form, "abc");
    EXPECT_EQ(text(label->text()), u"Message: (17)");
    EXPECT_EQ(text(form.item(field)->control->text()), u"abc");
    EXPECT_TRUE(form.preTranslateMessage(backReleased()));
    EXPECT_EQ(text(label->text()), u"Message: (18)");
    // These 23 letters meet a field that already holds 2. The first 18 fill it to 20 and the last
    // 5 are dropped, though each message still counts as taken.
    type(form, "DEFghijklmnopqrstuvwxyz");
    EXPECT_EQ(form.item(field)->control->length(), 20);
    EXPECT_EQ(text(label->text()), u"Message: (0)");
    // The form cannot draw by itself at this point; it asks its owner to repaint when its content
    // changes.
    EXPECT_GT(owner.repaints, 0);
}

TEST_F(NativeFormFixture, TypedTextIsReadBackWholeAndAsTyped) {
    // Declared before the form so that the counts outlive the form and the callback that refers to
    // them.
    CallbackCounts done;
    NativeForm form(&owner, String(), 0, new CountingCallback(done), nullptr);
    const String preset(u"me");
    const int address = form.addText(FormItemType::Text, LabelRefresh, &preset, 0);
    const int secret = form.addText(FormItemType::Password, LabelRefresh, nullptr, 0);
    form.show();
    for (char16_t ch : std::u16string(u"@example.org \u00e9&=%")) form.preTranslateMessage(typed(ch));
    // Moves the focus from the address to the password field, so that the long text lands there.
    form.preTranslateMessage(keyDown(40));
    // Longer than any fixed buffer: nothing typed may be cut off.
    const std::string longText(300, 'X');
    type(form, longText);
    // Confirming comes before the reads below, which expect the values typed into the controls and
    // not the presets.
    form.handleCommand(Controller::CommandDone);
    EXPECT_EQ(done.runs, 1);
    EXPECT_EQ(text(form.itemValue(address).text), u"me@example.org \u00e9&=%");
    EXPECT_EQ(form.itemValue(secret).text.length(), 300);
    // The shown text keeps the preset; only the current text follows the field.
    EXPECT_EQ(std::u16string(form.item(address)->shownText()->text()), u"me");
}

TEST_F(NativeFormFixture, DoneOkAndNextAllConfirm) {
    // Each command gets a fresh form, since confirming moves a form to StateDone.
    for (int32_t command : {Controller::CommandDone, Controller::CommandOk, Controller::CommandNext}) {
        CallbackCounts done;
        NativeForm form(&owner, String(), 0, new CountingCallback(done), nullptr);
        const int check = form.addCheckBox(LabelRefresh, false);
        form.show();
        // Key 32 ticks the focused check box, which has the focus because it is the only field.
        // The tick is read back as state 1.
        form.preTranslateMessage(keyDown(32));
        EXPECT_TRUE(form.handleCommand(command));
        EXPECT_EQ(done.runs, 1) << command;
        EXPECT_EQ(form.state(), Form::StateDone) << command;
        EXPECT_EQ(form.result(), Form::ResultDone) << command;
        EXPECT_EQ(form.itemValue(check).state, 1) << command;
        EXPECT_TRUE(form.hasDialog()) << "confirming leaves the dialog up for the owner to close";
    }
    // When a done callback exists it replaces the message to the owner, so none of the three
    // rounds may have left a command here.
    EXPECT_TRUE(owner.commands.empty());

    // Without a done callback the owner is told Done.
    NativeForm bare(&owner, String(), 0, nullptr, nullptr);
    bare.show();
    // The form is confirmed with Ok but the owner receives Done: the three confirming commands are
    // reported as one.
    bare.handleCommand(Controller::CommandOk);
    EXPECT_EQ(owner.commands, std::vector<int32_t>{Controller::CommandDone});
    // A command that the form does not handle is answered with false and is not passed to the
    // owner by the form.
    EXPECT_FALSE(bare.handleCommand(2028));
}

// The two forms differ only in their cancel callback. With one, the form runs it and stays up, so
// closing is left to the callback's side. Without one, the form closes itself.
TEST_F(NativeFormFixture, GoingBackRunsTheCancelCallbackOrCloses) {
    CallbackCounts cancelled;
    NativeForm withCallback(&owner, String(), 0, nullptr, new CountingCallback(cancelled));
    withCallback.show();
    EXPECT_TRUE(withCallback.handleCommand(Controller::CommandCancel));
    EXPECT_EQ(cancelled.runs, 1);
    // The result already says cancelled while the state is still shown, so the two have to be read
    // separately.
    EXPECT_EQ(withCallback.result(), Form::ResultCancelled);
    EXPECT_EQ(withCallback.state(), Form::StateShown);

    NativeForm without(&owner, String(), 0, nullptr, nullptr);
    const int field = without.addText(FormItemType::Text, LabelRefresh, nullptr, 0);
    without.show();
    // Back in an empty field is the dialog's Back.
    EXPECT_TRUE(without.preTranslateMessage(backReleased()));
    EXPECT_EQ(without.state(), Form::StateClosed);
    EXPECT_FALSE(without.hasDialog());
    // Closing takes the controls away but keeps the items. A control pointer must therefore not be
    // used after the form has closed.
    EXPECT_EQ(without.item(field)->control, nullptr);
    // A closed form takes no keys, so they remain available to whoever asked it.
    EXPECT_FALSE(without.preTranslateMessage(keyDown('A')));
    // The soft keys of full-screen mode are left to the frame while the dialog is up.
    EXPECT_FALSE(withCallback.preTranslateMessage(keyDown(112)));
    EXPECT_FALSE(withCallback.preTranslateMessage(keyDown(113)));
    // The neighbouring key 114 is taken, which shows that 112 and 113 are exceptions and not the
    // end of a general range.
    EXPECT_TRUE(withCallback.preTranslateMessage(keyDown(114)));
    EXPECT_FALSE(without.handleCommand(Controller::CommandDone));
    // Closing a second time has to be harmless and leave the state as it was.
    without.close();
    EXPECT_EQ(without.state(), Form::StateClosed);
}

// The typed number is delivered in selectedIndex, while the item's text keeps the initial value.
// Code that reads a number field must use selectedIndex.
TEST_F(NativeFormFixture, NumberFieldsTakeDigitsOnlyAndReadBackTheirValue) {
    struct Case {
        std::string keys;
        int32_t value;
    };
    // A letter is skipped without ending the number, so "4x2" gives 42. An empty field gives 0 and
    // not the initial 7. A value above 2147483647 stops at INT32_MAX instead of wrapping round.
    const Case cases[] = {{"42", 42}, {"4x2", 42}, {"", 0}, {"99999999999", INT32_MAX}};
    for (const Case& c : cases) {
        NativeForm form(&owner, String(), 0, nullptr, nullptr);
        const int number = form.addNumber(LabelRefresh, 7);
        form.show();
        EXPECT_EQ(text(form.item(number)->control->text()), u"7");
        // Removes the initial 7, since typing goes on behind it: "42" would otherwise be read as
        // 742.
        form.preTranslateMessage(backReleased());
        type(form, c.keys);
        form.handleCommand(Controller::CommandDone);
        EXPECT_EQ(form.itemValue(number).selectedIndex, c.value) << c.keys;
        EXPECT_EQ(text(form.itemValue(number).text), u"7") << "the text stays the initial one";
    }
}

// A number field has no shown text of its own: refreshing it while the user types keeps the digits
// typed so far (nothing is cleared, nothing read from a text that is not there).
TEST_F(NativeFormFixture, RefreshingANumberFieldKeepsTheTypedDigits) {
    NativeForm form(&owner, String(), 0, nullptr, nullptr);
    const int number = form.addNumber(LabelRefresh, 7);
    form.show();
    // Empties the field of its 7, so that "42" below can only come from the typed digits.
    form.preTranslateMessage(backReleased());
    type(form, "42");
    form.refreshItem(number);
    EXPECT_EQ(text(form.item(number)->control->text()), u"42");
    form.handleCommand(Controller::CommandDone);
    EXPECT_EQ(form.itemValue(number).selectedIndex, 42);
}

// A stored choice that no longer exists (an index past the options, or below 0) shows and reads
// back the first option instead of reading outside them.
TEST_F(NativeFormFixture, AChoiceOutOfRangeShowsTheFirstOption) {
    // With two options the valid indexes are 0 and 1, so 2 is the first one past the end.
    for (int32_t index : {2, 99, -1}) {
        NativeForm form(&owner, String(), 0, nullptr, nullptr);
        const int choice = form.addChoice(LabelRefresh);
        FormItem& item = *form.item(choice);
        item.addOption(String(u"Google News"));
        item.addOption(String(u"Yahoo! News"));
        // The bad index is set once before show() and once more before refreshItem(), because both
        // paths bring the item's index to the control.
        item.setSelectedIndex(index);
        form.show();
        EXPECT_EQ(item.control->selection(), 0) << index;
        item.selectedIndex = index;  // as a screen writing the field directly would
        form.refreshItem(choice);
        EXPECT_EQ(item.control->selection(), 0) << index;
        form.handleCommand(Controller::CommandDone);
        // Confirming writes the control's selection back over the bad index stored in the item
        // above.
        EXPECT_EQ(form.itemValue(choice).selectedIndex, 0) << index;
    }
}

// The change callback counts real changes only. A step that cannot move, a refill from code and
// the final confirmation must not add to the count.
TEST_F(NativeFormFixture, ChoicesStepThroughTheirOptionsAndReportTheChange) {
    NativeForm form(&owner, String(), 0, nullptr, nullptr);
    const int choice = form.addChoice(LabelRefresh);
    FormItem& item = *form.item(choice);
    item.addOption(String(u"Google News"));
    item.addOption(String(u"Yahoo! News"));
    item.setSelectedIndex(0);
    CallbackCounts changes;
    CountingCallback onChange(changes);
    // The item gets the address of a local object, so it only refers to the callback and must not
    // delete it.
    item.changeCallback = &onChange;
    form.show();
    // Key 37 steps back. At option 0 there is nothing before it, so nothing changes and no call is
    // made.
    form.preTranslateMessage(keyDown(37));
    EXPECT_EQ(changes.runs, 0);
    form.preTranslateMessage(keyDown(39));
    EXPECT_EQ(changes.runs, 1);
    // The item follows the step at once, without waiting for the form to be confirmed, so a
    // callback can act on the new index.
    EXPECT_EQ(item.selectedIndex, 1);
    // Option 1 is the last one. The selection does not wrap round to 0, and the count stays at 1.
    form.preTranslateMessage(keyDown(39));
    EXPECT_EQ(changes.runs, 1);

    // The screen refills the options and shows them again.
    item.clearOptions();
    item.addOption(String(u"one"));
    item.addOption(String(u"two"));
    item.addOption(String(u"three"));
    // Set after all three options are in, so that 2 is a valid index by then.
    item.setSelectedIndex(2);
    // The items were changed behind the control's back; this call carries the new options and
    // index over to it.
    form.refreshItem(choice);
    EXPECT_EQ(item.control->optionCount(), 3);
    EXPECT_EQ(item.control->selection(), 2);
    form.handleCommand(Controller::CommandDone);
    EXPECT_EQ(form.itemValue(choice).selectedIndex, 2);
    EXPECT_EQ(changes.runs, 1);
}

TEST_F(NativeFormFixture, TapsFocusAndTickAndAGrowingFieldPushesTheRestDown) {
    NativeForm form(&owner, String(u"Settings"), 0, nullptr, nullptr);
    const int field = form.addText(FormItemType::Text, LabelRefresh, nullptr, 0);
    const int check = form.addCheckBox(LabelRefresh, false);
    form.show();
    // The form is drawn once before any bounds are read, since the taps below are aimed by them.
    form.render(g);
    FormControl* box = form.item(check)->control;
    const int32_t checkTop = box->bounds().y;
    // The viewport starts below the title strip, so the screen point is the content point moved
    // down by the strip.
    const int32_t strip = canvas.surface.height() - form.pageHeight();
    // Two pixels inside the box's corner is enough to hit it. The sum leaves out the scroll
    // position, so it holds only while the form is not scrolled.
    form.pointerDown(box->bounds().x + 2, strip + checkTop + 2);
    EXPECT_EQ(form.focusedItem(), check);
    // One tap does both: it moves the focus to the check box and ticks it.
    EXPECT_TRUE(box->isChecked());

    form.pointerDown(form.item(field)->control->bounds().x + 2,
                     strip + form.item(field)->control->bounds().y + 2);
    EXPECT_EQ(form.focusedItem(), field);
    // Sixty wide letters cannot fit on one line of a 120 pixel canvas, so the field has to grow
    // taller.
    type(form, std::string(60, 'W'));
    form.render(g);
    // Bounds are in content coordinates, so a larger y means that the box was really moved down
    // and not that the view was scrolled.
    EXPECT_GT(box->bounds().y, checkTop);
    form.handleCommand(Controller::CommandDone);
    EXPECT_EQ(form.itemValue(check).state, 1);
}

TEST_F(NativeFormFixture, ALongFormScrollsAllTheWayToItsLastField) {
    NativeForm form(&owner, String(), 0, nullptr, nullptr);
    for (int i = 0; i < 12; ++i) form.addText(FormItemType::Text, LabelRefresh, nullptr, 0);
    form.show();
    form.render(g);
    // Without content taller than the page there would be nothing to scroll, and the checks below
    // would prove nothing.
    ASSERT_GT(form.contentHeight(), form.pageHeight());
    // Eleven steps reach the last of the twelve fields. The other presses check that going on at
    // the end does no harm.
    for (int i = 0; i < 30; ++i) {
        form.preTranslateMessage(keyDown(40));
        form.render(g);
    }
    EXPECT_EQ(form.focusedItem(), 11);
    const FormControl* last = form.item(11)->control;
    // Together with the next check this puts the whole field inside the visible window, which runs
    // from the scroll position to one page height below it.
    EXPECT_LE(last->bounds().y + last->bounds().height, form.scrollPosition() + form.pageHeight());
    EXPECT_GE(last->bounds().y, form.scrollPosition());
    // Page keys never scroll past either end.
    form.preTranslateMessage(keyDown(34));
    // scrollMaximum() is the extent being scrolled, not the furthest position. With an extent of
    // 300 and a page of 140 the position would stop at 160.
    EXPECT_EQ(form.scrollPosition(), form.scrollMaximum() - form.pageHeight());
    for (int i = 0; i < 10; ++i) form.preTranslateMessage(keyDown(33));
    EXPECT_EQ(form.scrollPosition(), 0);
}

// A read-only memo can hold the focus, so keys reach it and are reported as taken, but its text
// does not change.
TEST_F(NativeFormFixture, ReadOnlyFieldsTakeNoTypingAndReadNothingBack) {
    NativeForm form(&owner, String(), 0, nullptr, nullptr);
    const String preset(u"fixed");
    const int memo = form.addText(FormItemType::ReadOnlyMultiLine, LabelRefresh, &preset, 0);
    form.show();
    EXPECT_EQ(form.focusedItem(), memo);
    type(form, "ab");
    form.preTranslateMessage(backReleased());  // not editable: the dialog's Back
    EXPECT_EQ(form.state(), Form::StateClosed);
    // The item's value can still be read after the form has closed, and it is the preset.
    EXPECT_EQ(text(form.itemValue(memo).text), u"fixed");
}

TEST_F(NativeFormFixture, RenderingDrawsTheTitleStripAndTheFields) {
    NativeForm form(&owner, String(u"Title"), 0, nullptr, nullptr);
    form.addText(FormItemType::Text, LabelRefresh, nullptr, 0);
    form.render(g);  // not shown: nothing
    EXPECT_EQ(canvas.countOf(0x00913829), 0);
    form.show();
    form.render(g);
    // The point (1, 1) lies in the title strip. Before show() the whole canvas had to be free of
    // this colour.
    EXPECT_TRUE(canvas.is(1, 1, 0x00913829));
    EXPECT_GT(form.pageHeight(), 0);
    // The strip takes its height from the page, so the page is smaller than the screen but must
    // not be empty.
    EXPECT_LT(form.pageHeight(), canvas.surface.height());
}

#include "TestScreenStack.h"
#include "platform/app/ManualClock.h"
#include "ui/toolkit/FormHost.h"
#include "ui/toolkit/ToolkitClock.h"

namespace {

// Runs a form through its host, with a clock that moves only when told to, so that a long press
// can be tested without waiting. The members are destroyed in reverse order, so the host and its
// form go before the screen stack and the clock.
struct EditMenuFixture : NativeFormFixture {
    ManualClock clock;
    TestScreenStack stack;
    FormHost host{&owner};
    NativeForm* form = nullptr;
    int field = -1;
    int32_t strip = 0;

    void SetUp() override {
        NativeFormFixture::SetUp();
        // The toolkit refers to this clock from here on, so TearDown has to take it out again
        // before the fixture goes.
        ToolkitClock::use(&clock);
        // The clipboard is shared by all controls and outlives a test, so it is emptied to keep
        // one test's text out of the next.
        FormControl::clipboard() = String();
        form = static_cast<NativeForm*>(host.openForm(String(u"Title"), 0, nullptr, nullptr));
        const String preset(u"hello");
        // The preset has 5 of the 8 characters allowed, which leaves room for 3.
        field = form->addText(FormItemType::Text, String(u"Note:"), &preset, 8);
        host.show();
        host.render(g);
        // Worked out only after the form has been shown and drawn, because it depends on the
        // form's page height.
        strip = canvas.surface.height() - form->pageHeight();
    }
    void TearDown() override {
        ToolkitClock::use(nullptr);
        NativeFormFixture::TearDown();
    }

    // Looks the control up on every call instead of keeping a pointer, since a form drops its
    // controls when it closes.
    FormControl& control() { return *form->item(field)->control; }
    // Presses the field, holds it for the time given and lets go on it.
    void hold(uint64_t milliseconds) {
        const Rect b = control().bounds();
        const int32_t x = b.x + 3;
        // The field's bounds are content coordinates, and the host takes screen coordinates, so
        // the title strip is added.
        const int32_t y = strip + b.y + 2;
        host.pointerDown(x, y);
        // The time passes between press and release, and that alone makes the press a long or a
        // short one.
        clock.advance(milliseconds);
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(owner.captured, &host) << "the release must come back to the host";
        host.pointerUp(x, y);
        host.render(g);
    }
    // Opens the menu and chooses the entry by keys.
    void choose(int32_t entry) {
        hold(NativeForm::HoldMilliseconds);
        ASSERT_TRUE(form->isEditMenuOpen());
        // Finds the entry's place by asking for the entries in turn. The entry must be in the
        // menu, as nothing else ends the search. The selection starts at 0 and is then moved down
        // to that place.
        int position = 0;
        while (NativeForm::editMenuEntry(position) != entry) ++position;
        while (form->editMenuSelection() < position) form->preTranslateMessage(keyDown(40));
        form->preTranslateMessage(keyDown(13));
        EXPECT_FALSE(form->isEditMenuOpen());
    }
    // Reads the control and not the item's value, because these tests never confirm the form.
    std::u16string fieldText() { return std::u16string(control().text().text()); }
};

}  // namespace

TEST_F(EditMenuFixture, OnlyAHeldPressOpensTheMenuAndBackClosesItAlone) {
    hold(100);
    EXPECT_FALSE(form->isEditMenuOpen());
    hold(NativeForm::HoldMilliseconds);
    EXPECT_TRUE(form->isEditMenuOpen());
    EXPECT_EQ(form->editMenuSelection(), 0);
    // Keys go to the menu, not to the field; Back takes the menu down and leaves the form up.
    form->preTranslateMessage(keyDown('X'));
    EXPECT_EQ(fieldText(), u"hello");
    form->preTranslateMessage(backReleased());
    EXPECT_FALSE(form->isEditMenuOpen());
    EXPECT_EQ(form->state(), Form::StateShown);
    hold(NativeForm::HoldMilliseconds);
    // The first Back came to the form as a key message and this one comes to the host as a
    // command. Both must close the menu only.
    host.handleCommand(Controller::CommandBack);
    EXPECT_FALSE(form->isEditMenuOpen());
    EXPECT_EQ(form->state(), Form::StateShown);
}

TEST_F(EditMenuFixture, SelectAllCutPasteAndUndo) {
    choose(NativeForm::MenuSelectAll);
    EXPECT_EQ(control().selectionStart(), 0);
    // The end lies behind the last character: 0 to 5 covers the five letters of "hello".
    EXPECT_EQ(control().selectionEnd(), 5);
    // Opening the menu presses the field again, so the cut can only empty it if that press leaves
    // the selection alone.
    choose(NativeForm::MenuCut);
    EXPECT_EQ(fieldText(), u"");
    EXPECT_EQ(std::u16string(FormControl::clipboard().text()), u"hello");
    EXPECT_EQ(std::u16string(form->item(field)->labelControl->text().text()), u"Note: (8)");
    choose(NativeForm::MenuPaste);
    // The second paste has room for 3 more characters, so "hello" is cut to "hel". It lands behind
    // the first one, which shows that the press for the menu does not move the caret.
    choose(NativeForm::MenuPaste);
    // The limit of eight characters holds for pasted text too.
    EXPECT_EQ(fieldText(), u"hellohel");
    // Undo takes back the last paste only, including its shortened text, and not both pastes.
    choose(NativeForm::MenuUndo);
    EXPECT_EQ(fieldText(), u"hello");
    choose(NativeForm::MenuSelectAll);
    choose(NativeForm::MenuClear);
    EXPECT_EQ(fieldText(), u"");
    // Typing replaces a selection.
    choose(NativeForm::MenuPaste);
    choose(NativeForm::MenuSelectAll);
    form->preTranslateMessage(keyDown('Z'));
    form->preTranslateMessage(typed(u'Z'));
    EXPECT_EQ(fieldText(), u"Z");
}

// Works on bare controls without a form, because the editing rules belong to the control and its
// flags.
TEST(FormControlTest, PasswordsStayInTheirFieldAndDigitFieldsTakeOnlyDigits) {
    FormControl password(FormControl::Edit, FontSpec(1, 0));
    password.setEditFlags(FormControl::Password);
    password.setText(String(u"secret"));
    password.selectAll();
    // A known text on the clipboard shows whether a refused copy or cut has touched it.
    FormControl::clipboard() = String(u"before");
    EXPECT_FALSE(password.copy());
    EXPECT_FALSE(password.cut());
    EXPECT_EQ(std::u16string(FormControl::clipboard().text()), u"before");
    // The refused cut must not delete the text either, even though all of it is selected.
    EXPECT_EQ(password.length(), 6);

    FormControl digits(FormControl::Edit, FontSpec(1, 0));
    digits.setEditFlags(FormControl::DigitsOnly);
    // Pasting filters character by character: the letters and the line break are dropped and "123"
    // remains. The paste still counts as done, while inserting a single refused character returns
    // false.
    FormControl::clipboard() = String(u"a1b2\n3");
    EXPECT_TRUE(digits.paste());
    EXPECT_EQ(std::u16string(digits.text().text()), u"123");
    EXPECT_FALSE(digits.insert(u'x'));

    FormControl memo(FormControl::Edit, FontSpec(1, 0));
    memo.setEditFlags(FormControl::MultiLine | FormControl::ReadOnly);
    memo.setText(String(u"fixed"));
    memo.selectAll();
    // Read-only stops changes, not reading, so copying is allowed while paste, clear and undo are
    // refused.
    EXPECT_TRUE(memo.copy());
    EXPECT_FALSE(memo.paste());
    EXPECT_FALSE(memo.clear());
    EXPECT_FALSE(memo.undo());
    EXPECT_EQ(std::u16string(memo.text().text()), u"fixed");
}
