/*
 * Leaves layout to the gallery and paints the caption after the children, above them.
 */
#include "ui/screens/PhotoView.h"

#include "ui/screens/PhotoGalleryScreen.h"

void PhotoView::layout(Graphics& g) { m_gallery.layoutView(g); }

void PhotoView::paint(Graphics& g) {
    ContainerElement::paint(g);
    if (Element* caption = m_gallery.shownCaption()) caption->paintClipped(g);
}
