#pragma once
// Told by a TabBar about every selection, with the new page's controller (null when the bar has
// no tabs left). The screen holding the bar shows that page.
class Controller;

class TabBarListener {
public:
    virtual ~TabBarListener() = default;
    virtual void onTabSelected(Controller* page) = 0;
};
