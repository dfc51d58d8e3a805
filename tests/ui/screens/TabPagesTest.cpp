// The tab pages besides the feed tab's headlines: group tabs and their sub-tabs, the "+" tab,
// the "New version!" tab, and the menu of a category without a management screen.
#include <memory>
#include <string>
#include <vector>

#include "PagesHarness.h"
#include "data/store/BookmarkTag.h"
#include "platform/core/MemberCallback.h"
#include "platform/core/Utf8.h"
#include "platform/services/BrandProfile.h"
#include "tests/ui/toolkit/RecordingController.h"
#include "ui/screens/ConfigureTab.h"
#include "ui/screens/FeedTab.h"
#include "ui/screens/GroupTab.h"
#include "ui/screens/NewVersionTab.h"
#include "ui/toolkit/ArticleOpener.h"
#include "ui/screens/GroupTabContent.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/TabBar.h"
#include "ui/toolkit/TabButton.h"
#include "ui/toolkit/TabStrip.h"

namespace {

// Exercises tab pages without the main screen: the test makes each page and a TabButton for it
// where needed, and a recording controller as parent collects the commands the page does not
// handle itself. Several outcomes depend on whether the page's own button has the focus, so the
// tests set that by hand. Group tabs also follow the engine's folder directory through
// notifications, which need the message pump. Links are caught by a replaced open hook, so no
// address leaves the test.
struct NoOpener : ArticleOpener {
    bool openerQuery() override { return false; }
    void openArticle(double, double) override {}
    void openerNotify() override {}
};

// Lists the captions in strip order. The unchecked cast relies on the strip holding nothing but
// TabButton children.
std::vector<std::string> captions(TabBar& bar) {
    std::vector<std::string> out;
    for (int i = 0; i < bar.strip()->childCount(); ++i) {
        out.push_back(toUtf8(static_cast<TabButton*>(bar.strip()->childAt(i))->caption()));
    }
    return out;
}

// The open hook is a plain function pointer and cannot carry the fixture, so the addresses go to a
// global. SetUp empties it, or one test would see the addresses of the one before.
std::vector<std::string> g_opened;
bool recordOpen(const String& address) {
    g_opened.push_back(toUtf8(address));
    return true;
}

class TabPages : public PagesHarness {
public:
    // Public because each TEST_F body is a class derived from TabPages, and C++ does not let a
    // derived class form &TabPages::closed from a protected member.
    void closed() { ++closes; }

protected:
    void SetUp() override {
        PagesHarness::SetUp();
        startEngine();
        // The hooks are shared by all rich text views, so the whole set is saved and just openUrl
        // is replaced; TearDown puts the set back.
        saved = RichTextView::linkHooks();
        RichTextView::LinkHooks hooks = saved;
        hooks.openUrl = &recordOpen;
        RichTextView::setLinkHooks(hooks);
        g_opened.clear();
    }
    void TearDown() override {
        RichTextView::setLinkHooks(saved);
        PagesHarness::TearDown();
    }
    FolderEntry category(double id, int32_t tags = 0, bool mark = false) {
        return FolderEntry(id, String(u"Regions"), String(u"Regions"), String(), String(), tags, mark);
    }
    RichTextView::LinkHooks saved{};
    RecordingController root;
    NoOpener opener;
    int closes = 0;
};

TEST_F(TabPages, AGroupTabHasOneSubTabPerChildFolderAndFollowsTheStoredDirectory) {
    // The second argument is the parent: 21 and 22 sit under 20 and become its sub-tabs, while 20
    // itself lies at the top with parent 0.
    addFolder(20, 0, u"Regions");
    addFolder(21, 20, u"North Coast");
    addFolder(22, 20, u"River Valley");
    GroupTab group(&root, &opener, category(20));
    TabButton own(String(u"Regions"), &group, nullptr, String(u"tab"));
    group.setTabButton(&own);
    group.select();
    EXPECT_EQ(captions(group.subTabBar()), (std::vector<std::string>{"North Coast", "River Valley"}));
    ASSERT_NE(group.currentSubPage(), nullptr);
    // The group's page holds its sub-tab bar and, below it, the current sub-tab's headlines.
    auto* content = static_cast<GroupTabContent*>(group.getElement());
    EXPECT_GE(content->indexOfChild(&group.subTabBar()), 0);
    EXPECT_EQ(content->shown(), group.currentSubPage()->getElement());

    // A sub-category stored by the engine while the group shows gets its sub-tab at once; one
    // that went keeps no button.
    engine->directory()->clear();
    addFolder(20, 0, u"Regions");
    addFolder(22, 20, u"River Valley");
    addFolder(23, 20, u"High Moors");
    engine->notify(EventDone, CodeDirectoryLoaded);
    // The count alone would not do: there were two sub-tabs before the change as well, so the wait
    // would end at once. The second caption tells the new state from the old.
    ASSERT_TRUE(pump.pumpUntil([&] { return captions(group.subTabBar()).size() == 2 &&
                                            captions(group.subTabBar())[1] == "High Moors"; },
                               5000));
    EXPECT_EQ(captions(group.subTabBar()), (std::vector<std::string>{"River Valley", "High Moors"}));

    // Right and left switch sub-tabs while the group's own button is not focused.
    Controller* first = group.currentSubPage();
    group.handleCommand(Controller::CommandRight);
    EXPECT_NE(group.currentSubPage(), first);
    group.handleCommand(Controller::CommandLeft);
    EXPECT_EQ(group.currentSubPage(), first);
    // Focus on the group's own button turns Right into a move between the outer tabs, so the
    // sub-tab stays and the command goes to the parent. The parent's list holds just this one,
    // which also shows that the earlier Right and Left were handled inside the group.
    own.setFocused(true);
    group.handleCommand(Controller::CommandRight);
    EXPECT_EQ(group.currentSubPage(), first);
    EXPECT_EQ(root.commands, std::vector<int32_t>{Controller::CommandRight});

    // Down from the group's button moves the focus to the current sub-tab's button.
    group.handleCommand(Controller::CommandDown);
    EXPECT_FALSE(own.isFocused());
    EXPECT_TRUE(group.subTabBar().current()->isFocused());
    group.deselect();
}

// With no sub-tab to take the focus, the group is its own active controller and passes Down on to
// its parent.
TEST_F(TabPages, DownOnAGroupWithoutSubCategoriesGoesToTheMainScreen) {
    addFolder(20, 0, u"Regions");
    GroupTab group(&root, &opener, category(20));
    TabButton own(String(u"Regions"), &group, nullptr, String(u"tab"));
    group.setTabButton(&own);
    group.select();
    EXPECT_TRUE(captions(group.subTabBar()).empty());
    own.setFocused(true);
    EXPECT_EQ(group.activeController(), &group);
    group.handleCommand(Controller::CommandDown);
    EXPECT_EQ(root.commands, std::vector<int32_t>{Controller::CommandDown});
    group.deselect();
}

TEST_F(TabPages, ACategoryWithoutManagementScreenOffersNoConfigureTab) {
    // Each tag is tried by itself, so either one alone must be enough to keep the configure item
    // out of the menu.
    for (int32_t tags : {int32_t(TagStock), int32_t(TagReadOnly)}) {
        FeedTab tab(&root, &opener, category(20, tags));
        TabButton own(String(u"Regions"), &tab, nullptr, String(u"tab"));
        tab.setTabButton(&own);
        tab.select();
        own.setFocused(true);
        // Selecting the tab may already have filled the menu, so it is emptied to leave just the
        // items of this update.
        root.items.clear();
        tab.updateMenu();
        for (const auto& item : root.items) EXPECT_NE(item.command, FeedTab::CommandConfigureTab);
        // Open on the focused button has nothing to open here: it neither reaches the parent nor
        // moves the focus.
        tab.handleCommand(Controller::CommandOpen);
        EXPECT_TRUE(root.commands.empty());
        EXPECT_TRUE(own.isFocused());
        // Deselecting takes the focus from the button even though the test, not the page, gave it.
        tab.deselect();
        EXPECT_FALSE(own.isFocused());
    }
}

TEST_F(TabPages, ThePlusTabShowsItsExplanationCentredAndKeepsUpToItself) {
    ConfigureTab tab(&root);
    TabButton own(String(u"+"), &tab, nullptr, String(u"tab"));
    tab.setTabButton(&own);
    tab.select();
    EXPECT_TRUE(own.isFocused());
    EXPECT_FALSE(tab.selectionShown());
    const std::u16string shown(tab.explanation().text().toString().text());
    EXPECT_EQ(shown, std::u16string(String(ConfigureTab::StringExplanation, true).text()));
    // Stops the test before the first run is read from an empty list.
    ASSERT_FALSE(tab.explanation().runs().isEmpty());
    EXPECT_EQ(tab.explanation().runs().data()[0].alignment, AlignCentre);
    own.setFocused(false);
    // Up returns the focus to the tab's own button and goes no further; the parent's list below
    // holds 2014 alone, a command the tab does not handle itself.
    tab.handleCommand(Controller::CommandUp);
    EXPECT_TRUE(own.isFocused());
    tab.handleCommand(2014);
    EXPECT_EQ(root.commands, std::vector<int32_t>{2014});
    tab.deselect();
    EXPECT_FALSE(own.isFocused());
}

TEST_F(TabPages, DownloadLaterClosesTheNewVersionTabWithoutOpeningAnything) {
    // The page deletes itself once its close callback has run.
    auto* tab = new NewVersionTab(String(u"2.7.1"), &root, MemberCallback::create(static_cast<TabPages*>(this), &TabPages::closed));
    const std::u16string shown(tab->panel().view().text().toString().text());
    EXPECT_NE(shown.find(u"2.7.1"), std::u16string::npos);
    EXPECT_NE(shown.find(appVersion()), std::u16string::npos);
    // Selecting the link by its address and then opening it stands for the user's choice. This one
    // ends in the close callback without reaching the open hook.
    tab->panel().view().selectHref(String(u"b:later"));
    tab->panel().view().openSelectedLink();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(TabPages, DownloadNowOpensTheMobileSiteAndCloses) {
    auto* tab = new NewVersionTab(String(u"2.7.1"), &root, MemberCallback::create(static_cast<TabPages*>(this), &TabPages::closed));
    // Unlike b:later, this link calls the open hook once, with the mobile site's address instead
    // of its own href, and closes the page as well.
    tab->panel().view().selectHref(String(u"b:now"));
    tab->panel().view().openSelectedLink();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(g_opened, std::vector<std::string>{toUtf8(String(mobileSiteUrl()))});
}

}  // namespace
