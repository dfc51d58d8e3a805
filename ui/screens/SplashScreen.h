#pragma once
// The start-up picture on a white page, full screen while it is the current screen. The frame
// pushes it over the main screen and the root takes it away 2 s later; everything it does not
// paint goes to its delegate, so "Close" still reaches the root.
#include <memory>

#include "ui/toolkit/DelegatingController.h"

class ContainerElement;
class ImageWidget;

class SplashScreen : public DelegatingController {
public:
    explicit SplashScreen(Controller* delegate);
    ~SplashScreen() override;

    Controller* getDelegate() override { return m_delegate; }
    void onShown() override;
    void onHidden() override;
    void render(Graphics& g) override;

    ImageWidget& picture() { return *m_picture; }

private:
    Controller* m_delegate;
    std::unique_ptr<ContainerElement> m_page;
    ImageWidget* m_picture;  // owned by the page
};
