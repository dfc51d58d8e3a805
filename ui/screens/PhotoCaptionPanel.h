#pragma once
// The photo gallery's caption: rich text that scrolls with the keys while it is shown. The
// caption toggle goes back to the gallery, which hides it; every other command is the panel's.
#include "ui/toolkit/RichTextPanel.h"

class PhotoCaptionPanel : public RichTextPanel {
public:
    explicit PhotoCaptionPanel(Controller* gallery) : m_gallery(gallery) { setDelegate(gallery); }

    void handleCommand(int32_t command) override;

private:
    Controller* m_gallery;
};
