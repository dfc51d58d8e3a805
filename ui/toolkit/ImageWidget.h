#pragma once
// One picture drawn centred in the element's content bounds: the splash picture, the photo view,
// the tab bar's arrows. The owner sizes it (or calls fitImage); taps go to the owner controller.
#include "ui/toolkit/ImageHolder.h"
#include "ui/toolkit/StyledElement.h"

class ImageWidget : public StyledElement {
public:
    ImageWidget() = default;
    // Keeps a copy of the holder (another reference to the image).
    explicit ImageWidget(const ImageHolder& image) : m_image(image) {}
    ~ImageWidget() override = default;

    void setImage(const ImageHolder& image) { m_image = image; }
    const ImageHolder& image() const { return m_image; }
    // The image's size plus one pixel per bordered side; the borders alone without an image.
    void fitImage();

    void layout(Graphics& g) override;
    void paint(Graphics& g) override;

private:
    ImageHolder m_image;
};
