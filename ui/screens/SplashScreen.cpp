/*
 * Builds a white page holding one picture, then fits and centres the picture again at every paint.
 * Showing the screen turns the application's full-screen mode on and hiding it turns the mode off,
 * so the two calls must stay paired.
 */
#include "ui/screens/SplashScreen.h"

#include "platform/app/Application.h"
#include "platform/graphics/Graphics.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/ContainerElement.h"
#include "ui/toolkit/ImageWidget.h"
#include "ui/toolkit/ScreenWidthImages.h"

SplashScreen::SplashScreen(Controller* delegate)
    : m_delegate(delegate), m_page(std::make_unique<ContainerElement>(styleWhitePage())),
      m_picture(new ImageWidget(splashImage())) {
    m_page->addChild(m_picture);
    m_page->setOwner(this);
    m_picture->setOwner(this);
    setElement(m_page.get());
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::onShown() {
    setMenuBar(MenuBarClose);
    if (Application* app = getApp()) {
        app->enterFullScreen();
    }
}

void SplashScreen::onHidden() {
    if (Application* app = getApp()) {
        app->leaveFullScreen();
    }
}

void SplashScreen::render(Graphics& g) {
    m_page->setBounds(Rect(0, 0, g.width(), g.height()));
    // Sized from the picture each time, so it is right once the picture has loaded.
    m_picture->fitImage();
    // The order matters: centring works from the picture's bounds, so fitting and layout have to
    // settle the size first.
    m_picture->layout(g);
    m_picture->centerIn(m_page->getLocalBounds());
    m_page->paintClipped(g);
}

