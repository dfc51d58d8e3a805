/*
 * Drives a photo gallery screen inside a card panel, with photos taken from the enclosures that a
 * test stores for an article. Commands go in at the screen; those it does not handle travel
 * through the panel to a recording controller, where the tests read commands, menu items and
 * scheduled timers. Pages are rendered into a small in-memory canvas, and a recording poster
 * stands in for the download queue. A test stores its enclosures first, then opens the gallery at
 * an article, because opening is what reads the list.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PagesHarness.h"
#include "data/store/EnclosureTable.h"
#include "platform/core/MemberCallback.h"
#include "platform/services/CacheFiles.h"
#include "resources/Resources.h"
#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/ImageRecord.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "tests/ui/toolkit/ImageTestSupport.h"
#include "tests/ui/toolkit/RecordingController.h"
#include "tests/ui/toolkit/ToolkitCanvas.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/ScrollPane.h"
#include "ui/screens/PhotoCaptionPanel.h"
#include "ui/screens/PhotoGalleryScreen.h"
#include "ui/toolkit/CardPanel.h"

namespace {

class Gallery : public PagesHarness {
protected:
    void SetUp() override {
        PagesHarness::SetUp();
        startEngine();
        // The screen's delegate is the panel and the panel's is root, so an unhandled command ends
        // up in root.commands. Back stops at the panel, where it is bound to closed().
        panel.setDelegate(&root);
        panel.bindCommand(Controller::CommandBack, MemberCallback::create(this, &Gallery::closed));
        screen = std::make_unique<PhotoGalleryScreen>(&panel);
        panel.setCurrent(screen.get());
    }
    void TearDown() override {
        // The screen goes before the engine harness is torn down, while the panel, a member, still
        // exists.
        screen.reset();
        PagesHarness::TearDown();
    }
    void closed() { ++closes; }
    void enclose(double article, const char16_t* url, int32_t kind, const char16_t* caption) {
        ASSERT_EQ(engine->enclosures()->add(EnclosureRecord(String(url), article, kind, String(caption))), 0);
    }
    // Three photos of article 7, besides a video, a picture whose address would end the markup
    // early and another article's photo.
    void storeThree() {
        enclose(7, u"http://p.test/1.jpg", 1, u"First");
        enclose(7, u"http://p.test/clip.mp4", 2, u"Clip");
        enclose(7, u"http://p.test/2.jpg", 1, u"Second");
        enclose(7, u"http://p.test/\"x.jpg", 1, u"Broken");
        enclose(8, u"http://p.test/other.jpg", 1, u"Other");
        enclose(7, u"http://p.test/3.jpg", 1, u"Third");
    }
    bool lastEnabled(int32_t command) const {
        // Searches from the newest item back, so that after several updateMenu calls the latest
        // state of the command is the one reported.
        for (auto it = root.items.rbegin(); it != root.items.rend(); ++it) {
            if (it->command == command) return it->enabled;
        }
        ADD_FAILURE() << "no menu item " << command;
        return false;
    }

    RecordingController root;
    CardPanel panel;
    std::unique_ptr<PhotoGalleryScreen> screen;
    int closes = 0;
};

TEST_F(Gallery, ListsTheArticlesPhotosInOrderWithoutVideosOrUnusableAddresses) {
    storeThree();
    screen->openFirst(7);
    // Six enclosures are stored and three remain: the clip has kind 2, one address contains a
    // quote, and one photo belongs to article 8.
    ASSERT_EQ(screen->photoCount(), 3);
    EXPECT_EQ(screen->current(), 0);
    const char16_t* urls[] = {u"http://p.test/1.jpg", u"http://p.test/2.jpg", u"http://p.test/3.jpg"};
    const char16_t* captions[] = {u"First", u"Second", u"Third"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(screen->photoAt(i).second.equals(urls[i])) << i;
        EXPECT_TRUE(screen->photoAt(i).first.equals(captions[i])) << i;
    }
    // Opening another article starts over.
    screen->next();
    // The index stood at 1 after the step forward; with a single photo in article 8 it must return
    // to 0 or it would point past the end.
    screen->openFirst(8);
    EXPECT_EQ(screen->photoCount(), 1);
    EXPECT_EQ(screen->current(), 0);
}

TEST_F(Gallery, CommandsMoveBetweenPhotosAndStopAtTheEnds) {
    storeThree();
    screen->openFirst(7);
    // One row is a command, the index it must lead to, and the menu state that updateMenu must
    // then report.
    struct Step {
        int32_t command;
        int current;
        bool nextEnabled;
        bool previousEnabled;
    };
    // 45 and 2005 both go forward, 44 and 2007 both go back. From 0 the index runs 0, 1, 2, 2, 1,
    // 0, so both ends are met once with a command that cannot move.
    const Step steps[] = {
        {2007, 0, true, false},  // already on the first
        {45, 1, true, true},    {2005, 2, false, true},
        {2005, 2, false, true},  // "Next" on the last does nothing
        {44, 1, true, true},    {2007, 0, true, false},
    };
    for (const Step& s : steps) {
        screen->handleCommand(s.command);
        EXPECT_EQ(screen->current(), s.current) << s.command;
        screen->updateMenu();
        EXPECT_EQ(lastEnabled(PhotoGalleryScreen::CommandNext), s.nextEnabled) << s.command;
        EXPECT_EQ(lastEnabled(PhotoGalleryScreen::CommandPrevious), s.previousEnabled) << s.command;
    }
    // A move that is refused at an end still counts as handled; it must not leak on to the
    // delegate.
    EXPECT_TRUE(root.commands.empty());
}

TEST_F(Gallery, PositionLineHidesOnlyAfterTheLastChangesTimer) {
    storeThree();
    screen->openFirst(7);
    screen->show();
    // The token identifies one showing of the line. Keeping the first lets the test play a timer
    // that fires after a newer change.
    int32_t first = screen->overlayToken();
    screen->next();
    // One timer comes from show() and one from next(). The older is not cancelled, so it has to be
    // recognised by its outdated token.
    EXPECT_EQ(root.scheduled, (std::vector<int32_t>{4000, 4000}));
    screen->hideOverlay(first);
    EXPECT_TRUE(screen->overlayShown());
    screen->hideOverlay(screen->overlayToken());
    EXPECT_FALSE(screen->overlayShown());
    // A change that does nothing (on the last photo) leaves the line hidden.
    screen->next();
    // The step before this one reached index 2 and brought the line back, so it is hidden again
    // before the move that cannot happen.
    screen->hideOverlay(screen->overlayToken());
    screen->next();
    EXPECT_EQ(screen->current(), 2);
    EXPECT_FALSE(screen->overlayShown());
    screen->detach();
}

TEST_F(Gallery, CaptionTakesTheKeysAndHandsItsToggleBack) {
    storeThree();
    screen->openFirst(7);
    EXPECT_FALSE(screen->captionShown());
    EXPECT_EQ(screen->activeController(), screen.get());
    // A tap on the page opens the caption, which then becomes the active controller and receives
    // the keys.
    screen->pointerDown(5, 5);
    EXPECT_TRUE(screen->captionShown());
    EXPECT_EQ(screen->activeController(), &screen->captionPanel());
    // The toggle is sent to the caption panel, not to the gallery. It has to reach the gallery
    // from there, or the caption could not be closed by the key that opened it.
    screen->activeController()->handleCommand(PhotoGalleryScreen::CommandCaption);
    EXPECT_FALSE(screen->captionShown());
    EXPECT_EQ(screen->activeController(), screen.get());
}

TEST_F(Gallery, BackClosesThroughThePhotoPanel) {
    storeThree();
    screen->openFirst(7);
    screen->handleCommand(Controller::CommandBack);
    EXPECT_EQ(closes, 1);
    // Commands the gallery does not know go on to the panel's delegate.
    screen->handleCommand(2014);
    EXPECT_EQ(root.commands, (std::vector<int32_t>{2014}));
}

TEST_F(Gallery, PageShowsThePositionAndPutsTheCaptionAtTheBottom) {
    storeThree();
    screen->openFirst(7);
    screen->next();
    screen->toggleCaption();
    ToolkitCanvas canvas{120, 200};
    Graphics g{canvas.surface};
    // The surface is made current just for the rendering and cleared afterwards, because the
    // canvas is local to the test.
    setCurrentSurface(&canvas.surface);
    panel.render(g);
    setCurrentSurface(nullptr);
    ScrollPane& pane = screen->captionPanel().scrollPane();
    EXPECT_GT(pane.bounds().height, 0);
    // The canvas is 200 high, so the pane's top plus its height must come to exactly 200.
    EXPECT_EQ(pane.bounds().y + pane.bounds().height, 200);
    EXPECT_NE(std::u16string(screen->captionPanel().view().text().toString().text()).find(u"Second"),
              std::u16string::npos);
    // A scrolled caption starts from its top on the next photo.
    screen->captionPanel().view().bounds().y = -30;
    // The text was moved up by 30 by hand, as scrolling would; moving to the third photo must
    // bring the offset back to 0.
    screen->next();
    EXPECT_EQ(pane.scrollOffset(), 0);
}

// Puts a downloaded picture where the engine stores it for that address and width.
void landDownload(const String& address, int32_t width) {
    // A bundled picture supplies the bytes, so that the file can really be decoded. The name
    // depends on address and width: a test must pass the width the page asks for, or the file is
    // not found.
    const resources::ImageEntry& picture = *resources::findImage(u"n70.png");
    std::string path = toUtf8(cacheFolderPath(u"thumb") + ImageRecord::remoteFileName(address, width));
    // Cutting the path at its last slash leaves the folder, which must exist before the stream can
    // create the file.
    std::filesystem::create_directories(path.substr(0, path.rfind('/')));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(picture.data), picture.size);
}

TEST_F(Gallery, EachPhotoIsAskedForOnceAndShowsWhenItsDownloadLands) {
    RecordingPoster poster;
    ToolkitCanvas canvas{120, 200};
    ImageEnvironment::setDownloadPoster(&poster);
    // Addresses of their own: the image cache outlives each test.
    enclose(7, u"http://p.test/asked-1.jpg", 1, u"First");
    enclose(7, u"http://p.test/asked-2.jpg", 1, u"Second");
    enclose(7, u"http://p.test/asked-3.jpg", 1, u"Third");
    screen->openFirst(7);
    screen->show();
    Graphics g{canvas.surface};
    auto render = [&](int times) {
        for (int i = 0; i < times; ++i) panel.render(g);
    };
    auto asked = [&](const char16_t* url) {
        int n = 0;
        // Counts urgent requests for this one address, so that other requests do not disturb the
        // numbers.
        for (const PostedDownload& d : poster.posted) n += d.urgent && d.text1 == url;
        return n;
    };
    render(5);
    EXPECT_EQ(asked(u"http://p.test/asked-1.jpg"), 1);
    // Pictures arrive (others than these): the missing ones are asked for, each still once.
    for (int i = 0; i < 3; ++i) {
        // The event says that some picture has arrived, which makes the gallery look again for
        // those it lacks. Three such rounds must not add requests.
        screen->onEngineEvent(EngineEvent(EventDone, 48));
        render(1);
    }
    screen->next();
    render(3);
    // The gallery stands on the second photo and the third has not been current, yet it has been
    // asked for: the neighbours are requested too.
    for (const char16_t* url : {u"http://p.test/asked-1.jpg", u"http://p.test/asked-2.jpg", u"http://p.test/asked-3.jpg"}) {
        EXPECT_EQ(asked(url), 1) << toUtf8(String(url));
    }
    // The shown photo's download lands: its arrival brings it on the page, without a new ask.
    landDownload(String(u"http://p.test/asked-2.jpg"), 120);
    screen->onEngineEvent(EngineEvent(EventDone, 48));
    render(1);
    EXPECT_TRUE(ImageCache::instance().imageFor(String(u"http://p.test/asked-2.jpg"), 120).isLoaded());
    EXPECT_EQ(asked(u"http://p.test/asked-2.jpg"), 1);
    // After the next refresh, closed and shown again, a photo still missing is asked for once more.
    screen->detach();
    // A new round forgets which addresses were already asked for. Going back to the first photo,
    // whose file never landed, raises its count from 1 to 2.
    ImageEnvironment::startRequestRound();
    screen->previous();
    screen->show();
    render(2);
    EXPECT_EQ(asked(u"http://p.test/asked-1.jpg"), 2);
    screen->detach();
    // The poster is a local variable, so it is unhooked before it goes out of scope.
    ImageEnvironment::setDownloadPoster(nullptr);
}

TEST_F(Gallery, AnArticleWithoutPhotosSaysSoAndCannotMove) {
    screen->openFirst(9);
    EXPECT_EQ(screen->photoCount(), 0);
    screen->show();
    screen->toggleCaption();
    ToolkitCanvas canvas{120, 200};
    Graphics g{canvas.surface};
    setCurrentSurface(&canvas.surface);
    panel.render(g);
    // Both directions are tried on an empty list; the index must stay at 0 and the second
    // rendering must still work.
    screen->handleCommand(2005);
    screen->handleCommand(2007);
    panel.render(g);
    setCurrentSurface(nullptr);
    EXPECT_EQ(screen->current(), 0);
    // The caption was toggled above, but with no photo there is no text to return, hence null.
    EXPECT_EQ(screen->shownCaption(), nullptr);
    // The page is black but for the line that says there is nothing to show.
    EXPECT_LT(canvas.countOf(0x000000), 120 * 200);
    // Of the 24000 pixels at least one must be coloured by the text, and more than 12000 must stay
    // black.
    EXPECT_GT(canvas.countOf(0x000000), 120 * 200 / 2);
    screen->updateMenu();
    EXPECT_FALSE(lastEnabled(PhotoGalleryScreen::CommandNext));
    EXPECT_FALSE(lastEnabled(PhotoGalleryScreen::CommandPrevious));
    screen->detach();
}

}  // namespace
