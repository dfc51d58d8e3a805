#pragma once
// A page that a tab button shows. The tab pages implement it; the bar deselects the old page
// when another tab is chosen and its listener shows the new page's controller.
class Controller;

class Tab {
public:
    virtual ~Tab() = default;
    // The page as a controller: it owns the page's tab button and receives its commands.
    virtual Controller* controller() = 0;
    virtual void select() = 0;
    virtual void deselect() = 0;
};
