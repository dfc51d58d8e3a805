/*
 * Returns the toggle to the gallery, since this panel is the gallery's active controller while the
 * caption shows.
 */
#include "ui/screens/PhotoCaptionPanel.h"

namespace {

constexpr int32_t CommandCaption = 2003;

}  // namespace

void PhotoCaptionPanel::handleCommand(int32_t command) {
    if (command == CommandCaption) {
        m_gallery->handleCommand(command);
        return;
    }
    RichTextPanel::handleCommand(command);
}
