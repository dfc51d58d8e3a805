// The advertisement row: what it shows, what choosing it opens and where other commands go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingController.h"
#include "ToolkitCanvas.h"
#include "data/engine/ParamList.h"
#include "platform/graphics/Fonts.h"
#include "ui/toolkit/AdBanner.h"
#include "ui/toolkit/AdContent.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/RichTextView.h"

namespace {

// Builds ad rows directly from AdContent values and watches two outlets: the addresses passed to
// the open hook, gathered in this global because the hook is a plain function pointer, and the
// commands passed to the owning list. An ad with a link opens it when chosen; a placeholder opens
// nothing. The fixture installs the surface, the image display and the hook before each test.
std::vector<std::u16string> g_opened;

bool recordOpen(const String& address) {
    g_opened.emplace_back(address.text());
    return true;
}

class AdBannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        setCurrentSurface(&canvas.surface);
        ImageEnvironment::setDisplay(&canvas.display);
        saved = RichTextView::linkHooks();
        RichTextView::LinkHooks hooks = saved;
        hooks.openUrl = &recordOpen;
        RichTextView::setLinkHooks(hooks);
        g_opened.clear();
    }
    // The surface and the display belong to canvas, which is destroyed after TearDown, so the
    // shared pointers to them are cleared here.
    void TearDown() override {
        RichTextView::setLinkHooks(saved);
        ImageEnvironment::setDisplay(nullptr);
        setCurrentSurface(nullptr);
    }

    ToolkitCanvas canvas{240, 100};
    RecordingController list;
    RichTextView::LinkHooks saved{};
};

TEST_F(AdBannerTest, AdContentTakesTheValuesOfAnAdResult) {
    // Keys 3 and 6 are left out on purpose: first and second must then come out empty and not take
    // a neighbour's value.
    ParamList values;
    values.put(0, String(u"12"));
    values.put(1, String(u"pic.png"));
    values.put(2, String(u"Text"));
    values.put(4, String(u"audit"));
    values.put(5, String(u"report"));
    values.put(7, String(u"http://x"));
    const AdContent ad(values);
    EXPECT_EQ(ad.number, 12);
    EXPECT_EQ(std::u16string(ad.image.text()), u"pic.png");
    EXPECT_EQ(std::u16string(ad.text.text()), u"Text");
    EXPECT_EQ(std::u16string(ad.extra.text()), u"audit");
    EXPECT_EQ(std::u16string(ad.adId.text()), u"report");
    EXPECT_EQ(std::u16string(ad.link.text()), u"http://x");
    EXPECT_TRUE(ad.first.isEmpty() && ad.second.isEmpty());

    // A result without a number gives -1, which keeps it apart from the 0 of a default AdContent,
    // the placeholder.
    EXPECT_EQ(AdContent(ParamList()).number, -1);
    EXPECT_EQ(AdContent().number, 0);
}

TEST_F(AdBannerTest, APlaceholderShowsTheFramePicturesAndOpensNothing) {
    AdBanner banner(&list, AdContent());
    EXPECT_TRUE(banner.isFocusable());
    EXPECT_EQ(banner.owner(), &banner);
    // Counts the picture runs; with no text in the view, they are all that a placeholder is shown
    // to have.
    int images = 0;
    for (int i = 0; i < banner.view().runs().count(); ++i) {
        images += banner.view().runs().data()[i].kind == RunImage ? 1 : 0;
    }
    EXPECT_GE(images, 2);
    EXPECT_TRUE(banner.view().text().toString().isEmpty());

    banner.handleCommand(Controller::CommandOpen);
    banner.onPointerDown(1, 1);
    EXPECT_TRUE(g_opened.empty());

    Graphics g(canvas.surface);
    // Only the width is given. Layout fits the view into it and takes the row's height from the
    // view, so the width must be set first.
    banner.bounds().width = 200;
    banner.layout(g);
    EXPECT_GT(banner.bounds().height, 0);
    EXPECT_EQ(banner.bounds().height, banner.view().bounds().height);
    EXPECT_LE(banner.view().bounds().width, 200);
}

TEST_F(AdBannerTest, ChoosingAnAdOpensItsLinkAndOtherCommandsGoToTheList) {
    AdContent ad;
    ad.link = String(u"http://ads.example/a");
    ad.text = String(u"Great offer");
    AdBanner banner(&list, ad);
    EXPECT_EQ(std::u16string(banner.view().text().toString().text()), u"Great offer");

    // Three ways of choosing the ad, by command and by two pointer calls, each open the link once,
    // which makes three.
    banner.handleCommand(Controller::CommandOpen);
    banner.pointerDown(3, 3);
    banner.onPointerDown(3, 3);
    EXPECT_EQ(g_opened.size(), 3u);
    EXPECT_EQ(g_opened[0], u"http://ads.example/a");

    // A command that is not a choice goes to the list, and the count of opened links stays at
    // three.
    banner.handleCommand(Controller::CommandDown);
    EXPECT_EQ(list.commands, std::vector<int32_t>{Controller::CommandDown});
    EXPECT_EQ(g_opened.size(), 3u);
}

}  // namespace
