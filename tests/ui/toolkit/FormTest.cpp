// The form model (items, labels, choices, values) and the host that opens one form at a time,
// keeps it on the screen stack while it is up and reads its values back.
#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "RecordingController.h"
#include "TestScreenStack.h"
#include "ToolkitCanvas.h"
#include "platform/graphics/Fonts.h"
#include "ui/toolkit/Form.h"
#include "ui/toolkit/FormHost.h"
#include "ui/toolkit/MessageForm.h"
#include "ui/toolkit/NativeForm.h"

namespace {

// Tests the form model alone, then the host that owns one form at a time. In the model, adding an
// item returns an index that item() and itemValue() accept. With a host the order is openForm(),
// add the items, then show(), which puts the host on the screen stack; commands change the form's
// state, and render() removes a form that was closed. MessageForm opens and shows its form in the
// constructor. Counting callbacks reveal when a form has run or destroyed them.
constexpr int32_t LabelRefresh = 2014;  // "Refresh articles"
// Looking up this id yields empty text, which the empty-label case needs.
constexpr int32_t NoSuchString = 1;

// Makes a standard string so that the assertions compare characters and can print both sides.
std::u16string text(const String& s) { return std::u16string(s.text()); }

}  // namespace

TEST(FormModelTest, ResourceLabelsGetAColonExceptOnCheckBoxesAndCaptions) {
    Form form(String(), 0, nullptr, nullptr);
    const int check = form.addCheckBox(LabelRefresh, true);
    const int field = form.addText(FormItemType::Text, LabelRefresh, nullptr, 0);
    const int caption = form.addText(FormItemType::StaticText, LabelRefresh, nullptr, 0);
    const int plain = form.addText(FormItemType::ReadOnlyText, LabelRefresh, nullptr, 0);
    const int number = form.addNumber(LabelRefresh, 5);
    const int choice = form.addChoice(LabelRefresh);
    // An empty label stays empty; no lone colon is shown for it.
    const int empty = form.addText(FormItemType::Password, NoSuchString, nullptr, 0);
    // This overload takes a ready String and uses it unchanged, so a caller who wants a colon has
    // to include it.
    const int given = form.addText(FormItemType::Text, String(u"As given"), nullptr, 0);
    EXPECT_EQ(text(form.item(check)->label()), u"Refresh articles");
    EXPECT_EQ(text(form.item(field)->label()), u"Refresh articles:");
    EXPECT_EQ(text(form.item(caption)->label()), u"Refresh articles");
    EXPECT_EQ(text(form.item(plain)->label()), u"Refresh articles");
    EXPECT_EQ(text(form.item(number)->label()), u"Refresh articles:");
    EXPECT_EQ(text(form.item(choice)->label()), u"Refresh articles:");
    EXPECT_EQ(text(form.item(empty)->label()), u"");
    EXPECT_EQ(text(form.item(given)->label()), u"As given");
    EXPECT_EQ(form.itemCount(), 8);
    // Indexes run from 0 to 7 for eight items, and the first one past the end gives null.
    EXPECT_EQ(form.item(8), nullptr);
}

TEST(FormModelTest, InitialValuesAndTheValuesReadBack) {
    Form form(String(), 0, nullptr, nullptr);
    const String preset(u"hello");
    const int check = form.addCheckBox(LabelRefresh, true);
    const int number = form.addNumber(LabelRefresh, -12);
    const int field = form.addText(FormItemType::Text, LabelRefresh, &preset, 20);
    // A negative maximum length is stored as 0.
    const int bare = form.addText(FormItemType::Text, LabelRefresh, nullptr, -3);

    EXPECT_TRUE(form.item(check)->initialState);
    EXPECT_EQ(form.itemValue(check).state, 1);
    EXPECT_EQ(form.item(number)->number, -12);
    // The number is held as an integer and turned into text when read back, so the item has no
    // shown text of its own.
    EXPECT_EQ(text(form.itemValue(number).text), u"-12");
    EXPECT_EQ(form.item(number)->shownText(), nullptr);
    // Shown and current text are separate copies of the preset.
    ASSERT_NE(form.item(field)->shownText(), nullptr);
    EXPECT_NE(form.item(field)->shownText(), form.item(field)->currentText());
    EXPECT_EQ(text(form.itemValue(field).text), u"hello");
    EXPECT_EQ(form.item(field)->maxLength, 20);
    // Without a preset there is no text object at all, yet itemValue() still reads as an empty
    // string.
    EXPECT_EQ(form.item(bare)->currentText(), nullptr);
    EXPECT_EQ(form.item(bare)->maxLength, 0);
    EXPECT_EQ(text(form.itemValue(bare).text), u"");
    // An index that does not exist gives a default value, so callers need no range check before
    // reading.
    EXPECT_EQ(form.itemValue(99).state, 0);
}

TEST(FormModelTest, ChoiceSelectionFallsBackToTheFirstOption) {
    Form form(String(), 0, nullptr, nullptr);
    FormItem& choice = *form.item(form.addChoice(LabelRefresh));
    EXPECT_EQ(choice.optionCount(), 0);
    // A choice without options reads as empty text and value 0, although its selected index names
    // no option.
    EXPECT_EQ(text(choice.selectedText()), u"");
    EXPECT_EQ(choice.selectedValue(), 0);
    choice.addOption(String(u"zero"));
    choice.addOption(String(u"ten"), 10);
    choice.addOption(String(u"two"));
    EXPECT_EQ(choice.options()->get(2).value, 2);  // an option without a value has its index

    // Each case is one action on the same choice and the index it should leave behind. Index 3 is
    // the first invalid one for three options.
    struct Case {
        const char* what;
        std::function<void(FormItem&)> act;
        int32_t index;
    };
    const Case cases[] = {
        {"a valid index", [](FormItem& c) { c.setSelectedIndex(2); }, 2},
        {"the option count", [](FormItem& c) { c.setSelectedIndex(3); }, 0},
        {"a negative index", [](FormItem& c) { c.setSelectedIndex(-1); }, 0},
        {"a value present", [](FormItem& c) { c.selectByValue(10); }, 1},
        {"a value nobody has", [](FormItem& c) { c.selectByValue(7); }, 0},
    };
    for (const Case& c : cases) {
        // Starting at 1 makes the fall back to 0 visible; from 0 it would look the same as
        // ignoring the call.
        choice.setSelectedIndex(1);
        c.act(choice);
        EXPECT_EQ(choice.selectedIndex, c.index) << c.what;
    }
    choice.setSelectedIndex(1);
    EXPECT_EQ(text(choice.selectedText()), u"ten");
    // The value is the 10 given with the option, not its index 1.
    EXPECT_EQ(choice.selectedValue(), 10);
    choice.clearOptions();
    EXPECT_EQ(choice.optionCount(), 0);
    // Clearing also resets the index, which would otherwise still be 1 with no options left.
    EXPECT_EQ(choice.selectedIndex, 0);
}

TEST(FormModelTest, OnlyChoicesTakeOptionsAndOnlyTextKindsTakeText) {
    Form form(String(), 0, nullptr, nullptr);
    FormItem& check = *form.item(form.addCheckBox(LabelRefresh, false));
    FormItem& number = *form.item(form.addNumber(LabelRefresh, 3));
    FormItem& caption = *form.item(form.addText(FormItemType::StaticText, LabelRefresh, nullptr, 0));
    FormItem& memo = *form.item(form.addText(FormItemType::ReadOnlyMultiLine, LabelRefresh, nullptr, 0));
    check.addOption(String(u"x"));
    // On an item that is not a choice, adding and selecting do nothing, and the reads below give
    // empty results.
    check.selectByValue(0);
    EXPECT_EQ(check.optionCount(), 0);
    EXPECT_EQ(text(check.selectedText()), u"");

    check.setText(String(u"no"));
    number.setText(String(u"no"));
    caption.setText(String(u"caption"));
    memo.setText(String(u"memo"));
    // Check boxes and numbers ignore setText(), so their text stays null, whereas captions and
    // read-only memos accept it.
    EXPECT_EQ(check.shownText(), nullptr);
    EXPECT_EQ(number.shownText(), nullptr);
    ASSERT_NE(caption.shownText(), nullptr);
    EXPECT_EQ(std::u16string(caption.shownText()->text()), u"caption");
    memo.setText(String(u"again"));
    // A second setText() replaces the first text and does not append to it.
    EXPECT_EQ(std::u16string(memo.shownText()->text()), u"again");
}

namespace {

struct HostFixture : ::testing::Test {
    TestScreenStack stack;
    RecordingController owner;
    ToolkitCanvas canvas{120, 160};
    // Draws on the canvas declared just above, so the order of these two members matters.
    Graphics g{canvas.surface};
    void SetUp() override { setCurrentSurface(&canvas.surface); }
    void TearDown() override { setCurrentSurface(nullptr); }
};

}  // namespace

TEST_F(HostFixture, OpeningGivesTheDefaultBarAndABackThatCloses) {
    FormHost host(&owner);
    EXPECT_EQ(host.form(), nullptr);
    Form* form = host.openForm(String(u"Title"), 0, nullptr, nullptr);
    // The form was opened with menu id 0, which selects the default bar with Done and Back.
    EXPECT_EQ(form->menuId(), Controller::MenuBarDoneBack);
    // No cancel callback was passed in, so the host supplied its own; that is what makes Back
    // close the form.
    ASSERT_NE(form->cancelCallback(), nullptr);
    EXPECT_NE(dynamic_cast<NativeForm*>(form), nullptr);
    form->addText(FormItemType::Text, LabelRefresh, nullptr, 0);

    host.show();
    EXPECT_EQ(stack.current(), &host);
    EXPECT_EQ(form->state(), Form::StateShown);
    host.setupMenu();
    EXPECT_EQ(owner.menuBar, Controller::MenuBarDoneBack);

    host.handleCommand(Controller::CommandBack);
    // Back changes the state but does not delete the form, so the pointer can still be read here.
    // After render() it must not be used.
    EXPECT_EQ(form->state(), Form::StateClosed);
    EXPECT_EQ(form->result(), Form::ResultCancelled);
    host.setupMenu();
    // Once the form is closed, its own bar no longer applies and the host asks for the plain Back
    // bar.
    EXPECT_EQ(owner.menuBar, Controller::MenuBarBack);
    // The next paint deletes the closed form and takes the host off the stack.
    host.render(g);
    EXPECT_EQ(host.form(), nullptr);
    EXPECT_EQ(stack.size(), 0u);
    // The form consumed Back, so the owner behind the host did not receive it as well.
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(HostFixture, TheDialogsKeysAreItsOwnAndOtherCommandsGoToTheOwner) {
    FormHost host(&owner);
    CallbackCounts done;
    Form* form = host.openForm(LabelRefresh, 2068, new CountingCallback(done), nullptr);
    // Titles looked up by id get no colon, unlike the labels of editable items.
    EXPECT_EQ(text(form->title()), u"Refresh articles");
    const int field = form->addText(FormItemType::Text, LabelRefresh, nullptr, 0);
    const int check = form->addCheckBox(LabelRefresh, true);
    host.show();
    // The dialog has no use for this command, so the host passes it to the owner.
    host.handleCommand(2028);
    EXPECT_EQ(owner.commands, std::vector<int32_t>{2028});
    // Next confirms the form: it runs the done callback, and the owner's list does not grow.
    host.handleCommand(Controller::CommandNext);
    EXPECT_EQ(done.runs, 1);
    EXPECT_EQ(form->state(), Form::StateDone);
    EXPECT_EQ(owner.commands, std::vector<int32_t>{2028});
    EXPECT_EQ(text(host.getItemText(field)), u"");  // an item without text
    EXPECT_EQ(host.getItemInt(check), 1);
    EXPECT_EQ(host.getItemInt(field), 0);
    EXPECT_EQ(text(host.getItemText(42)), u"");
    // Confirmed but still up: the host stays and keeps drawing the dialog.
    host.render(g);
    // A confirmed form is done, not closed, so painting keeps it and its values remain readable.
    EXPECT_EQ(host.form(), form);
    EXPECT_EQ(stack.current(), &host);
}

TEST_F(HostFixture, ASecondFormReplacesTheFirst) {
    FormHost host(&owner);
    CallbackCounts first;
    host.openForm(String(), 0, new CountingCallback(first), nullptr);
    host.show();
    CallbackCounts second;
    Form* next = host.openForm(String(), 0, new CountingCallback(second), nullptr);
    // No callback of the first form is running, so opening the second deletes the first at once,
    // together with its callback.
    EXPECT_EQ(first.deaths, 1);
    EXPECT_EQ(host.form(), next);
    EXPECT_EQ(second.deaths, 0);
}

TEST_F(HostFixture, ADoneCallbackMayOpenTheNextFormWhileTheFirstIsStillRunning) {
    FormHost host(&owner);
    CallbackCounts first;
    CallbackCounts second;
    Form* replacement = nullptr;
    host.openForm(String(), 0, new CountingCallback(first, [&] {
                      // Runs inside the first form's own done callback. Deleting that form here
                      // would destroy the callback while it is still executing, so its deletion
                      // has to wait.
                      replacement = host.openForm(String(), 0, new CountingCallback(second), nullptr);
                      replacement->addCheckBox(LabelRefresh, false);
                      // Shows the form and not the host, because the host is already on the stack
                      // from the first form.
                      replacement->show();
                  }),
                  nullptr);
    host.show();
    host.handleCommand(Controller::CommandDone);
    EXPECT_EQ(first.runs, 1);
    EXPECT_EQ(first.deaths, 1) << "the replaced form goes once its call has returned";
    EXPECT_EQ(host.form(), replacement);
    EXPECT_EQ(replacement->state(), Form::StateShown);
}

TEST_F(HostFixture, TheDestructorDeletesAnOpenForm) {
    CallbackCounts done;
    {
        FormHost host(&owner);
        host.openForm(String(), 0, new CountingCallback(done), nullptr);
    }
    // The form was never shown or closed, so its callback can only have been destroyed by the
    // host's destructor.
    EXPECT_EQ(done.deaths, 1);
}

TEST_F(HostFixture, AMessageFormShowsItsTextAtOnceAndLeavesWhenDeleted) {
    RecordingController below;
    // Gives the stack a screen under the message, so the test can see that it becomes current
    // again and is not removed too.
    stack.screens().push_back(&below);
    {
        // The constructor opens and shows the form, so no call to show() follows.
        MessageForm box(&owner, String(u"Please wait"), Controller::MenuBarClose, nullptr);
        ASSERT_NE(box.form(), nullptr);
        EXPECT_EQ(box.form()->state(), Form::StateShown);
        EXPECT_EQ(box.form()->itemCount(), 1);
        EXPECT_EQ(box.form()->item(0)->type(), FormItemType::ReadOnlyText);
        // The message is the label of a read-only item, and the title stays empty.
        EXPECT_EQ(text(box.form()->item(0)->label()), u"Please wait");
        EXPECT_EQ(text(box.form()->title()), u"");
        EXPECT_EQ(stack.current(), &box);
        box.setupMenu();
        EXPECT_EQ(owner.menuBar, Controller::MenuBarClose);
        box.handleCommand(2028);
        EXPECT_EQ(owner.commands, std::vector<int32_t>{2028});
        // The form is still open, so this paint leaves the box on the stack; the destructor at the
        // end of the block takes it off.
        box.render(g);
    }
    EXPECT_EQ(stack.current(), &below);
    EXPECT_EQ(stack.size(), 1u);
}

TEST_F(HostFixture, AMessageFormClosedByBackLeavesAtTheNextPaintAndOnlyOnce) {
    RecordingController below;
    stack.screens().push_back(&below);
    {
        MessageForm box(&owner, String(u"Please wait"), Controller::MenuBarClose, nullptr);
        box.handleCommand(Controller::CommandBack);
        box.render(g);
        // The paint after Back has already removed the box, while the object itself still exists.
        EXPECT_EQ(stack.current(), &below);
    }
    // The destructor must notice that the box has left. A second removal would take the screen
    // below with it and leave 0.
    EXPECT_EQ(stack.size(), 1u);
}
