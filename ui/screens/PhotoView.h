#pragma once
// The gallery's page: the photo, the position line, the caption (while shown) and, on top, a
// transparent cover whose taps reach the gallery. The gallery places the parts; the caption's
// scroll pane is the caption panel's, so the view paints it without owning it.
#include "ui/toolkit/ContainerElement.h"

class PhotoGalleryScreen;

class PhotoView : public ContainerElement {
public:
    PhotoView(PhotoGalleryScreen& gallery, const Style& style) : ContainerElement(style), m_gallery(gallery) {}

    void layout(Graphics& g) override;
    void paint(Graphics& g) override;

private:
    PhotoGalleryScreen& m_gallery;
};
