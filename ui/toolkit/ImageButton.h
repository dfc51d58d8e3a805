#pragma once
// A picture that runs an action when tapped: the tab bar's scroll arrows. It owns the callback
// and runs it at every tap.
#include <cstdint>
#include <memory>

#include "platform/core/Callback.h"
#include "ui/toolkit/ImageWidget.h"

class ImageButton : public ImageWidget {
public:
    // Takes the callback; a null one makes a button that does nothing.
    ImageButton(const ImageHolder& image, Callback* action);
    ~ImageButton() override = default;

    void onPointerDown(int32_t x, int32_t y) override;

    int32_t imageWidth() const;
    int32_t imageHeight() const;

private:
    std::unique_ptr<Callback> m_action;
};
