// The check-list page: ticking, reordering, leaving with and without saving, the save question,
// and the text callbacks behind its links.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "RecordingController.h"
#include "ToolkitCanvas.h"
#include "platform/graphics/Fonts.h"
#include "ui/toolkit/CheckListScreen.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/StringActionCallback.h"
#include "ui/toolkit/StringCallback.h"

namespace {

// Drives a check-list page through its links and commands and observes the outcome from outside.
// Picker fills the page with three items, and the recording delegate logs the save question and
// supplies its answer. The counter behind "done" rises when the page closes, while "applied" and
// the two maps show what was saved. The fixture sets the surface and the display before load(),
// which builds and renders the page. Calling load() again restores the three items, so one test
// can try several ways of leaving.
struct Counter : Callback {
    explicit Counter(int* n) : count(n) {}
    void invoke() override { ++*count; }
    // Points at an int owned elsewhere, which has to outlive the callback.
    int* count;
};

// A std::map sorts by key, so comparisons with expected values do not depend on the order in which
// the page collected its changes.
std::map<std::u16string, double> asMap(const StringIdMap& m) {
    std::map<std::u16string, double> out;
    for (int i = 0; i < m.count(); ++i) out[m.keyAt(i).text()] = m.valueAt(i);
    return out;
}

class Picker : public CheckListScreen {
public:
    Picker(Controller* delegate, int* done) : CheckListScreen(String(u"Tabs"), delegate, new Counter(done)) {}

    // The base load() goes first because it empties the page; items added before it would be lost.
    // render() goes last so that the links cover all the items.
    void load() override {
        CheckListScreen::load();
        // Alpha starts ticked and Beta unticked, so toggling both gives one entry for each map
        // passed to apply().
        addItem(String(u"a"), String(u"Alpha"), true, true, 1);
        addItem(String(u"b"), String(u"Beta"), false, false, 2);
        addItemCopy(String(u"c"), String(u"Gamma"), true, 3);
        render();
    }
    // Receives changed items only, as key to id. The maps are copied because the arguments are
    // references that may not outlast the call.
    void apply(const StringIdMap& ticked, const StringIdMap& unticked) override {
        ++applied;
        lastTicked = asMap(ticked);
        lastUnticked = asMap(unticked);
    }
    void renderExtras(MarkupBuilder& builder) override { builder.append(String(u"extra")); }

    std::u16string selectedHref() { return view().selectedHref().text(); }
    // Gives the position that selectLink() and openLink() take, or -1 if no link has that href.
    int linkIndex(const std::u16string& href) {
        for (int i = 0; i < view().links().count(); ++i) {
            if (std::u16string(view().links().data()[i].value.text()) == href) return i;
        }
        return -1;
    }
    bool ticked(const char16_t* key) { return items().get(String(key)).ticked; }
    // Reads the list of places, which is kept apart from the item map and can name one key twice.
    std::vector<std::u16string> orderNow() {
        std::vector<std::u16string> out;
        for (int i = 0; i < order().count(); ++i) out.emplace_back(order().get(i).text());
        return out;
    }

    int applied = 0;
    std::map<std::u16string, double> lastTicked;
    std::map<std::u16string, double> lastUnticked;
};

class CheckListScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        setCurrentSurface(&canvas.surface);
        ImageEnvironment::setDisplay(&canvas.display);
        picker.load();
    }
    void TearDown() override {
        // Both globals point into this fixture's canvas, so they are cleared before it is
        // destroyed.
        ImageEnvironment::setDisplay(nullptr);
        setCurrentSurface(nullptr);
    }

    ToolkitCanvas canvas{240, 320};
    RecordingController delegate;
    int done = 0;
    // Declared last because it takes the addresses of delegate and done, and is therefore
    // destroyed before them.
    Picker picker{&delegate, &done};
};

TEST_F(CheckListScreenTest, ThePageHasOneCheckBoxLinkPerItemThenTheSaveButton) {
    ASSERT_EQ(picker.view().links().count(), 4);
    EXPECT_EQ(picker.linkIndex(u"feed:a"), 0);
    EXPECT_EQ(picker.linkIndex(u"feed:b"), 1);
    EXPECT_EQ(picker.linkIndex(u"feed:c"), 2);
    EXPECT_EQ(picker.linkIndex(u"save"), 3);
    EXPECT_EQ(picker.view().owner(), &picker);
    const std::u16string text(picker.view().text().toString().text());
    // The button text has a no-break space between its words; searching with an ordinary space
    // would not find it.
    for (const char16_t* part : {u"Tabs", u"Alpha", u"Beta", u"Gamma", u"Save\u00A0changes", u"extra"}) {
        // Narrows the first four characters for the failure message, such as "Alph". A part with
        // fewer than three characters would be read past its end.
        EXPECT_NE(text.find(part), std::u16string::npos) << std::string(part, part + 4);
    }
}

TEST_F(CheckListScreenTest, TappingALinkTogglesItsItemAndKeepsTheSelection) {
    picker.view().selectLink(1);
    picker.view().openLink(1);
    EXPECT_TRUE(picker.ticked(u"b"));
    // Toggling must not lose the selection, since the open command that follows acts on the
    // selected link and has to hit "b" again.
    EXPECT_EQ(picker.selectedHref(), u"feed:b");
    picker.handleCommand(Controller::CommandOpen);
    EXPECT_FALSE(picker.ticked(u"b"));

    picker.toggleSelected();
    EXPECT_TRUE(picker.ticked(u"b"));
    // The save button is no item.
    picker.view().selectHref(String(u"save"));
    // The href "save" names no item, so nothing toggles, and done staying at 0 shows that the
    // button was not pressed either.
    picker.toggleSelected();
    EXPECT_TRUE(picker.ticked(u"b"));
    EXPECT_EQ(done, 0);
}

TEST_F(CheckListScreenTest, LeavingWithoutAChangeNeverAsks) {
    // Back after ticking: no question, nothing applied.
    picker.toggleItem(String(u"b"));
    picker.handleCommand(Controller::CommandBack);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(picker.applied, 0);
    EXPECT_TRUE(delegate.boxes.empty());

    // Done without a change, and after ticking an item twice.
    picker.load();
    picker.handleCommand(Controller::CommandDone);
    // Two toggles bring the item back to its loaded state, so no question follows: what counts is
    // the difference from that state, not that something was toggled.
    picker.toggleItem(String(u"a"));
    picker.toggleItem(String(u"a"));
    picker.handleCommand(Controller::CommandDone);
    // A running total: one close from Back and one from each of the two Done commands.
    EXPECT_EQ(done, 3);
    EXPECT_TRUE(delegate.boxes.empty());
    EXPECT_EQ(picker.applied, 0);
}

TEST_F(CheckListScreenTest, TheSaveQuestionAppliesClosesOrStays) {
    struct Case {
        int32_t answer;
        int applied;
        int done;
    };
    // Yes and OK both save and close, No closes without saving, and Cancel does neither.
    const Case cases[] = {{Controller::AnswerYes, 1, 1}, {Controller::CommandOk, 1, 1},
                          {CheckListScreen::AnswerNo, 0, 1}, {Controller::CommandCancel, 0, 0}};
    for (const Case& c : cases) {
        picker.load();
        // load() restores the items but not these counters, so each case resets them by hand.
        picker.applied = 0;
        done = 0;
        delegate.boxes.clear();
        delegate.answer = c.answer;
        picker.toggleItem(String(u"a"));
        picker.toggleItem(String(u"b"));
        picker.handleCommand(Controller::CommandDone);
        ASSERT_EQ(delegate.boxes.size(), 1u);
        EXPECT_EQ(delegate.boxes[0], u"yesnocancel:Do you want to save your changes?");
        EXPECT_EQ(picker.applied, c.applied) << c.answer;
        EXPECT_EQ(done, c.done) << c.answer;
        // The maps are checked only after a save because they keep the values of an earlier case
        // otherwise.
        if (c.applied) {
            // Item "c" was not touched and appears in neither map; "b" carries its id 2.
            EXPECT_EQ(picker.lastTicked, (std::map<std::u16string, double>{{u"b", 2}}));
            EXPECT_EQ(picker.lastUnticked, (std::map<std::u16string, double>{{u"a", 1}}));
        }
        // Cancel keeps the ticks as they were.
        EXPECT_FALSE(picker.ticked(u"a"));
        EXPECT_TRUE(picker.ticked(u"b"));
    }

    // The save button asks the same.
    picker.load();
    delegate.boxes.clear();
    picker.toggleItem(String(u"c"));
    // The delegate still answers Cancel from the last case, so the question is recorded and the
    // page stays open.
    picker.view().openLink(picker.linkIndex(u"save"));
    EXPECT_EQ(delegate.boxes.size(), 1u);
}

TEST_F(CheckListScreenTest, MovingAnItemReordersAndCountsAsAChange) {
    picker.view().selectHref(String(u"feed:a"));
    // The first item cannot move up. The call is dropped and does not mark the page as modified.
    picker.moveSelected(-1);
    EXPECT_FALSE(picker.isModified());
    EXPECT_EQ(picker.orderNow(), (std::vector<std::u16string>{u"a", u"b", u"c"}));

    picker.moveSelected(1);
    EXPECT_TRUE(picker.isModified());
    EXPECT_EQ(picker.orderNow(), (std::vector<std::u16string>{u"b", u"a", u"c"}));
    // The selection follows the item to its new link position instead of staying at index 0.
    EXPECT_EQ(picker.selectedHref(), u"feed:a");
    EXPECT_EQ(picker.linkIndex(u"feed:a"), 1);

    // From place 1 this would lead to place 6 of a three-item list. The move is ignored, not
    // clamped, which would have given b, c, a.
    picker.moveSelected(5);
    EXPECT_EQ(picker.orderNow(), (std::vector<std::u16string>{u"b", u"a", u"c"}));

    delegate.answer = Controller::AnswerYes;
    picker.handleCommand(Controller::CommandDone);
    EXPECT_EQ(delegate.boxes.size(), 1u);
    EXPECT_EQ(picker.applied, 1);
    // A pure reordering is saved with two empty maps, so apply() has to read the new order from
    // order().
    EXPECT_TRUE(picker.lastTicked.empty() && picker.lastUnticked.empty());
}

TEST_F(CheckListScreenTest, AKeyAddedTwiceKeepsTheLastItemAndBothPlaces) {
    // The qualified call skips Picker's own load(), leaving an empty page for this test's items.
    picker.CheckListScreen::load();
    picker.addItem(String(u"k"), String(u"First"), false, false, 1);
    picker.addItem(String(u"j"), String(u"Other"), false, false, 2);
    picker.addItem(String(u"k"), String(u"Second"), true, false, 3);
    picker.render();
    EXPECT_EQ(picker.orderNow(), (std::vector<std::u16string>{u"k", u"j", u"k"}));
    // The order list has three places but the map two items: the second "k" replaced the first
    // one's data.
    ASSERT_EQ(picker.items().count(), 2);
    EXPECT_EQ(std::u16string(picker.items().get(String(u"k")).label.text()), u"Second");
    EXPECT_EQ(picker.items().get(String(u"k")).id, 3);
    // "j" comes first although "k" was added before it, so map positions say nothing about page
    // order.
    EXPECT_EQ(std::u16string(picker.items().keyAt(0).text()), u"j");
}

TEST_F(CheckListScreenTest, AKeyWithQuotesStillTogglesItsItem) {
    // Quotes, a space and a percent sign would damage a link or be taken for an escape if the key
    // went into the href as it is.
    const String key(u"My \"best\" 100%");
    picker.CheckListScreen::load();
    picker.addItem(key, String(u"Quoted"), false, false, 9);
    picker.addItem(String(u"z"), String(u"Zed"), false, false, 10);
    picker.render();
    ASSERT_EQ(picker.view().links().count(), 3);
    picker.view().selectLink(0);
    picker.toggleSelected();
    EXPECT_TRUE(picker.items().get(key).ticked);
    picker.view().openLink(0);
    EXPECT_FALSE(picker.items().get(key).ticked);
    picker.view().selectLink(0);
    picker.moveSelected(1);
    EXPECT_EQ(picker.orderNow().back(), std::u16string(key.text()));

    String back;
    // This key already contains what looks like an escaped quote. Its percent sign must itself be
    // escaped, or decoding would give a"b instead of a%22b.
    ASSERT_TRUE(CheckListScreen::keyOfHref(CheckListScreen::hrefOfKey(String(u"a%22b")), back));
    EXPECT_EQ(std::u16string(back.text()), u"a%22b");
    EXPECT_FALSE(CheckListScreen::keyOfHref(String(u"save"), back));
}

TEST_F(CheckListScreenTest, MenusOfferDoneAndBackAfterTheDelegatesItems) {
    picker.setupMenu();
    EXPECT_EQ(delegate.menuBar, Controller::MenuBarDoneBack);
    picker.updateMenu();
    ASSERT_EQ(delegate.items.size(), 3u);
    EXPECT_EQ(delegate.items[0].command, Controller::CommandUp);
    EXPECT_EQ(delegate.items[1].command, Controller::CommandDone);
    EXPECT_EQ(delegate.items[2].command, Controller::CommandBack);
    for (const auto& item : delegate.items) {
        EXPECT_TRUE(item.enabled);
        EXPECT_FALSE(item.hidden || item.hasText);
    }
}

struct Target {
    void take(const String& value) { got.emplace_back(value.text()); }
    std::vector<std::u16string> got;
};

TEST(StringCallbacks, EachRunHandsTheKeptTextToItsTarget) {
    Target target;
    String text(u"key");
    StringCallback<Target> member(&target, &Target::take, text);
    // Takes a function that receives the target and the text, where StringCallback takes a member
    // pointer. The added "!" tells the two apart in the result.
    StringActionCallback<Target> action(&target, [](Target& t, const String& v) { t.take(v + u"!"); }, text);
    member.invoke();
    action.invoke();
    // A second run yields the text again, so invoking does not use it up.
    member.invoke();
    EXPECT_EQ(target.got, (std::vector<std::u16string>{u"key", u"key!", u"key"}));
}

}  // namespace
