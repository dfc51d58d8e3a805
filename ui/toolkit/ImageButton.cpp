/*
 * Runs the owned callback on the press itself, without waiting for a release, and reports the held
 * image's size.
 */
#include "ui/toolkit/ImageButton.h"

ImageButton::ImageButton(const ImageHolder& image, Callback* action) : ImageWidget(image), m_action(action) {}

void ImageButton::onPointerDown(int32_t, int32_t) {
    if (m_action != nullptr) {
        m_action->invoke();
    }
}

int32_t ImageButton::imageWidth() const { return image().width(); }

int32_t ImageButton::imageHeight() const { return image().height(); }
