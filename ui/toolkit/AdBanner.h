#pragma once
// The advertisement row at the top of a headline list: the ad's picture and text as a small
// centred rich-text page between the "ad" and "ad_b" pictures, with the arrow tile at the right.
// Choosing it opens the ad's link; every other command goes to the list that made it. The
// banner sends no click report.
#include <cstdint>
#include <memory>

#include "platform/core/String.h"
#include "ui/toolkit/AdContent.h"
#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/StyledElement.h"

class RichTextView;

class AdBanner : public StyledElement, public DelegatingController {
public:
    // list: the controller part of the list that shows the banner; an empty ad makes the
    // placeholder of an ad that has not arrived.
    AdBanner(Controller* list, const AdContent& ad);
    ~AdBanner() override;

    // Element
    void layout(Graphics& g) override;
    void paint(Graphics& g) override;
    void onPointerDown(int32_t x, int32_t y) override;

    // Controller
    void handleCommand(int32_t command) override;
    void pointerDown(int32_t x, int32_t y) override;
    Controller* getDelegate() override { return m_list; }

    String link() const { return m_link; }
    const AdContent& ad() const { return m_ad; }
    RichTextView& view() { return *m_view; }

private:
    void openLink();

    Controller* m_list;
    AdContent m_ad;
    std::unique_ptr<RichTextView> m_view;
    String m_link;
};
