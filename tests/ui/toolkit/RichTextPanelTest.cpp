// The rich-text page as a screen: moving between visible links, scrolling by line and by page,
// handing unused commands to the delegate, and opening links by action or by scheme, including
// actions that end the page they were opened from.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

#include "RecordingController.h"
#include "ToolkitCanvas.h"
#include "platform/app/ManualClock.h"
#include "platform/core/Callback.h"
#include "platform/core/Utf8.h"
#include "platform/graphics/Fonts.h"
#include "platform/os/UrlOpener.h"
#include "platform/services/SettingsStore.h"
#include "tests/support/FuzzSeeds.h"
#include "ui/toolkit/RichTextPanel.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScrollPane.h"
#include "ui/toolkit/ToolkitClock.h"

namespace {

// The link hooks are plain function pointers and can carry no test object, so what they receive
// goes into this file-wide list. The first word of an entry names the hook that was called.
std::vector<std::string> opened;

bool recordUrl(const String& address) {
    opened.push_back("url " + toUtf8(address));
    return true;
}
void recordDeviceIdUrl(const String& address) { opened.push_back("wap " + toUtf8(address)); }
void recordMailTo(Application*, const String& address) { opened.push_back("mail " + toUtf8(address)); }

// TearDown expects zero once the panel is gone, so an action that is leaked or deleted twice fails
// the test that caused it.
int actionsAlive = 0;

// Counts the actions in existence, so a test sees each deleted exactly once.
class Action : public Callback {
public:
    explicit Action(std::function<void()> body) : m_body(std::move(body)) { ++actionsAlive; }
    ~Action() override { --actionsAlive; }
    void invoke() override {
        ++runs;
        // An action built from nullptr holds an empty function, and calling that would throw. The
        // run is counted before the body starts because the body may lead to the deletion of this
        // very action.
        if (m_body) m_body();
    }
    int runs = 0;

private:
    std::function<void()> m_body;
};

// Puts a real panel on a memory canvas with a manual clock, with recorders in place of the link
// hooks and the delegate. A test lays out its markup with show, sends commands to the panel, then
// compares the scroll offset, the selected link, the opened addresses and the commands that fell
// through. Heights are given in multiples of h, so the expectations hold for whatever font height
// is in use.
class RichTextPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ToolkitClock::use(&clock);
        // The font is measured on the current surface, so this has to come before the height is
        // read.
        setCurrentSurface(&canvas.surface);
        h = FontSpec(1, 0).heightOnCurrentSurface();
        ASSERT_GT(h, 0);
        // Kept before the recorders replace them, so that TearDown can put them back and one test
        // can run the built-in openers.
        saved = RichTextView::linkHooks();
        RichTextView::setLinkHooks({&recordUrl, &recordDeviceIdUrl, &recordMailTo});
        opened.clear();
        panel = std::make_unique<RichTextPanel>();
        panel->setDelegate(&delegate);
    }
    void TearDown() override {
        // The panel goes first: its view owns the registered actions, and they must be deleted
        // before the count is checked. A test may already have emptied the pointer, which does no
        // harm.
        panel.reset();
        EXPECT_EQ(actionsAlive, 0);
        // The settings outlive the test, and page scrolling left on would change the steps in the
        // tests that follow.
        settings().setBool(RichTextPanel::PageScrollingSetting, false, nullptr, 0);
        RichTextView::setLinkHooks(saved);
        setCurrentSurface(nullptr);
        ToolkitClock::use(nullptr);
    }

    // The page in a pane three lines high, laid out.
    void show(const std::string& markup) {
        testsupport::saveFuzzSeed("markup", markup);
        panel->setMarkup(fromUtf8(markup));
        // With three lines visible, a page of five lines can scroll by 2 * h at most.
        panel->scrollPane().setBounds(Rect(0, 0, 120, 3 * h));
        panel->scrollPane().layout(g);
    }
    static std::string numberedLines(int count) {
        std::string markup;
        // A count of 3 gives "l0<br>l1<br>l2", with no break after the last line.
        for (int i = 0; i < count; ++i) markup += (i ? "<br>l" : "l") + std::to_string(i);
        return markup;
    }
    int32_t offset() { return panel->scrollPane().scrollOffset(); }
    void scrollTo(int32_t y) {
        // The offset is the view's y turned negative. Setting it directly moves the page without a
        // command, so the selection stays as it was.
        panel->view().bounds().y = -y;
    }

    ManualClock clock{0};
    ToolkitCanvas canvas{120, 200};
    // Built from the canvas surface, so it must stay declared after the canvas.
    Graphics g{canvas.surface};
    int32_t h = 0;
    RichTextView::LinkHooks saved{};
    RecordingController delegate;
    std::unique_ptr<RichTextPanel> panel;
};

TEST_F(RichTextPanelTest, DownWithoutLinksScrollsALineAndAtTheEndGoesToTheDelegate) {
    show(numberedLines(5));
    EXPECT_EQ(panel->visibleRect(), Rect(0, 0, panel->scrollPane().viewportRect().width, 3 * h));
    panel->handleCommand(Controller::CommandDown);
    EXPECT_EQ(offset(), h);
    panel->handleCommand(Controller::CommandDown);
    EXPECT_EQ(offset(), 2 * h);
    EXPECT_TRUE(delegate.commands.empty());
    // The offset is already 2 * h, the end of the five lines, so this command has nothing to
    // scroll and is handed on.
    panel->handleCommand(Controller::CommandDown);
    EXPECT_EQ(offset(), 2 * h);
    EXPECT_EQ(delegate.commands, std::vector<int32_t>{Controller::CommandDown});
    panel->handleCommand(Controller::CommandUp);
    EXPECT_EQ(offset(), h);
    panel->handleCommand(Controller::CommandUp);
    // The Up before this one reached the top, so only this one goes to the delegate.
    panel->handleCommand(Controller::CommandUp);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(delegate.commands, (std::vector<int32_t>{Controller::CommandDown, Controller::CommandUp}));
    panel->handleCommand(2014);
    EXPECT_EQ(delegate.commands.back(), 2014);
}

TEST_F(RichTextPanelTest, AHalfHiddenSelectedLinkIsShownWholeBeforeTheSelectionMoves) {
    show("l0<br><a href=\"b:one\">one</a> <a href=\"b:two\">two</a><br>" + numberedLines(6));
    panel->view().selectLink(1);
    // Both links are on the line from h to 2 * h, so this offset cuts that line in half.
    scrollTo(h + h / 2);
    panel->handleCommand(Controller::CommandUp);
    EXPECT_EQ(offset(), h);
    EXPECT_EQ(panel->view().selectedLink(), 1);
    // The line is whole now, so the selection moves within it and the page stays still.
    panel->handleCommand(Controller::CommandUp);
    EXPECT_EQ(panel->view().selectedLink(), 0);
    EXPECT_EQ(offset(), h);
    // Nothing before link 0 is visible, so the page scrolls.
    panel->handleCommand(Controller::CommandUp);
    EXPECT_EQ(offset(), 0);
    EXPECT_EQ(panel->view().selectedLink(), 0);
}

TEST_F(RichTextPanelTest, DownSelectsTheNextVisibleLinkAndSkipsLinksAroundNothing) {
    show("<a href=\"b:empty\"></a>l0<br><a href=\"b:one\">one</a><br>" + numberedLines(6));
    // Link 0 has no text to show, so the first selection lands on link 1, which is already in
    // view.
    panel->handleCommand(Controller::CommandDown);
    EXPECT_EQ(panel->view().selectedLink(), 1);
    EXPECT_EQ(offset(), 0);
    // No further link follows, so the page scrolls by a line and link 1 stays selected.
    panel->handleCommand(Controller::CommandDown);
    EXPECT_EQ(panel->view().selectedLink(), 1);
    EXPECT_EQ(offset(), h);
}

TEST_F(RichTextPanelTest, PageScrollingTurnsTheBottomLineIntoTheTopOneAndBack) {
    settings().setBool(RichTextPanel::PageScrollingSetting, true, nullptr, 0);
    show(numberedLines(10));
    panel->handleCommand(Controller::CommandDown);
    EXPECT_EQ(offset(), 2 * h);
    panel->handleCommand(Controller::CommandDown);
    EXPECT_EQ(offset(), 4 * h);
    scrollTo(6 * h);
    panel->handleCommand(Controller::CommandUp);
    EXPECT_EQ(offset(), 4 * h);
    // A full page back from h would end at -h, so the step stops at the top.
    scrollTo(h);
    panel->handleCommand(Controller::CommandUp);
    EXPECT_EQ(offset(), 0);
}

TEST_F(RichTextPanelTest, LinksOpenByActionFirstThenByScheme) {
    show("<a href=\"http://action\">a</a> <a href=\"httpanything\">b</a> "
         "<a href=\"https://x/y\">c</a> <a href=\"mailto:ed@example.org\">d</a> "
         "<a href=\"wap.example.org/w\">e</a> <a href=\"ftp://x\">f</a> <a href=\"b:none\">g</a>");
    // The view owns the action once it is added; the raw pointer may be read only while the action
    // stays registered.
    auto* action = new Action(nullptr);
    panel->view().addLinkAction(String(u"http://action"), action);
    panel->handleCommand(Controller::CommandOpen);  // nothing selected
    EXPECT_EQ(action->runs, 0);
    for (int i = 0; i < panel->view().links().count(); ++i) {
        panel->view().selectLink(i);
        panel->handleCommand(Controller::CommandOpen);
    }
    EXPECT_EQ(action->runs, 1);
    EXPECT_EQ(opened, (std::vector<std::string>{"url httpanything", "url https://x/y",
                                                "mail ed@example.org", "wap http.example.org/w"}));
    // The ftp link and the link with no action opened nothing, yet their Open commands still count
    // as used and do not reach the delegate.
    EXPECT_TRUE(delegate.commands.empty());
}

// A page's mail link may carry a subject and body, line breaks or a very long text: the e-mail
// form gets the address alone.
TEST_F(RichTextPanelTest, MailLinksPassOnlyTheAddress) {
    const std::string longName(300, 'a');
    show("<a href=\"mailto:ed@example.org?subject=Win&amp;body=x\">a</a> "
         "<a href=\"mailto:ed@exa\x01mple.org\r\nBcc:all@x\">b</a> "
         "<a href=\"mailto:" + longName + "@x\">c</a>");
    for (int i = 0; i < panel->view().links().count(); ++i) {
        panel->view().selectLink(i);
        panel->handleCommand(Controller::CommandOpen);
    }
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], "mail ed@example.org");
    // The control character and the line break are dropped and the text around them closes up, so
    // no second header line can form.
    EXPECT_EQ(opened[1], "mail ed@example.orgBcc:all@x");
    // The 300 letters and "@x" are cut to 254 characters, which leaves letters only.
    EXPECT_EQ(opened[2], "mail " + std::string(254, 'a'));
}

// What the links of a page actually start: an opener program that writes down each address it
// is given stands in for the browser.
TEST_F(RichTextPanelTest, TheBuiltInOpenersRefuseWhatIsNotAWebAddress) {
    // SetUp installed the recorders, so the real openers have to be put back for this test.
    RichTextView::setLinkHooks(saved);
    // A writable array, because mkdtemp replaces the six X characters in place.
    char folder[] = "/tmp/tolvane-openerXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string log = std::string(folder) + "/opened";
    const std::string program = std::string(folder) + "/opener";
    {
        // The inner block closes the file before it is run; a script still open for writing can
        // fail to start.
        std::ofstream script(program);
        // Only the first argument is written, so an address split at a space would show up cut
        // short.
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << log << "'\n";
    }
    ASSERT_EQ(chmod(program.c_str(), 0700), 0);
    UrlOpener::setProgramForTesting(program);

    show("<a href=\"httpx:rm -rf\">x</a> <a href=\"http:;touch /tmp/x\">y</a> "
         "<a href=\"https://example.org/a b\">z</a> <a href=\"https://example.org/story\">s</a>");
    for (int i = 0; i < panel->view().links().count(); ++i) {
        panel->view().selectLink(i);
        panel->handleCommand(Controller::CommandOpen);
    }
    EXPECT_FALSE(saved.openUrl(String(u"httpx:rm -rf")));

    // Only the web address reached the opener, and it came whole as one argument.
    std::string written;
    // The opener runs in a process of its own, so the log is polled, for about ten seconds at
    // most. A read without the complete story line is thrown away, which keeps the loop going;
    // after a timeout the text is empty and the first check below fails.
    for (int wait = 0; wait < 1000 && written.find('\n') == std::string::npos; ++wait) {
        std::ifstream in(log);
        written.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (written.find("story\n") == std::string::npos) {
            written.clear();
            usleep(10 * 1000);
        }
    }
    EXPECT_NE(written.find("https://example.org/story\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("rm -rf"), std::string::npos) << written;
    EXPECT_EQ(written.find("touch"), std::string::npos) << written;
    UrlOpener::setProgramForTesting("xdg-open");
    // The files go before the folder, since rmdir removes only an empty one.
    unlink(log.c_str());
    unlink(program.c_str());
    rmdir(folder);
}

TEST_F(RichTextPanelTest, AddingAnActionAgainReplacesAndDeletesTheEarlierOne) {
    show("<a href=\"b:save\">save</a>");
    auto* first = new Action(nullptr);
    auto* second = new Action(nullptr);
    panel->view().addLinkAction(String(u"b:save"), first);
    panel->view().addLinkAction(String(u"b:save"), second);
    // The first action is gone from here on, so its pointer must not be used again.
    EXPECT_EQ(actionsAlive, 1);
    panel->view().openLink(0);
    EXPECT_EQ(second->runs, 1);
    panel->view().clearLinkActions();
    EXPECT_EQ(actionsAlive, 0);
    // With its action cleared, "b:save" matches no scheme either, so opening it does nothing.
    panel->view().openLink(0);
    EXPECT_TRUE(opened.empty());
}

TEST_F(RichTextPanelTest, AnActionMayEndThePageThatOpenedIt) {
    show("<a href=\"b:back\">back</a> <a href=\"b:clear\">clear</a> <a href=\"b:swap\">swap</a>");
    RichTextView& view = panel->view();
    view.addLinkAction(String(u"b:clear"), new Action([&view] { view.clearLinkActions(); }));
    view.addLinkAction(String(u"b:swap"), new Action([&view] {
        view.addLinkAction(String(u"b:swap"), new Action(nullptr));
    }));
    view.selectLink(1);
    panel->handleCommand(Controller::CommandOpen);
    // Clearing from inside an action removes the running one as well as the unused swap action.
    EXPECT_EQ(actionsAlive, 0);

    view.addLinkAction(String(u"b:swap"), new Action([&view] {
        view.addLinkAction(String(u"b:swap"), new Action(nullptr));
    }));
    view.selectLink(2);
    panel->handleCommand(Controller::CommandOpen);
    // The running action was replaced by the one it added, so exactly one is left.
    EXPECT_EQ(actionsAlive, 1);

    view.addLinkAction(String(u"b:back"), new Action([this] { panel.reset(); }));
    view.selectLink(0);
    // The action destroys the panel and its view while their own methods are still running, so
    // neither may touch a member after the action returns. The view reference is dead after this
    // line too.
    panel->handleCommand(Controller::CommandOpen);
    EXPECT_EQ(panel, nullptr);
    EXPECT_EQ(actionsAlive, 0);
}

}  // namespace
