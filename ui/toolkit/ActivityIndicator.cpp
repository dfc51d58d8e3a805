/*
 * Takes the animation's state from the clock alone: no frame counter is stored, so each paint
 * works out its picture from the current tick. Layout and paint ask the engine again on every call
 * and return early while it is idle or the strip is empty. Layout sets the height that paint then
 * centres the picture and the text in, so it has to run first.
 */
#include "ui/toolkit/ActivityIndicator.h"

#include <algorithm>

#include "platform/graphics/Graphics.h"
#include "ui/toolkit/ActivitySource.h"
#include "ui/toolkit/Image.h"
#include "ui/toolkit/ScreenWidthImages.h"
#include "ui/toolkit/ToolkitClock.h"

ActivityIndicator::ActivityIndicator(ActivitySource* engine, int32_t stripChoice, bool showText)
    : m_engine(engine), m_stripChoice(stripChoice), m_showText(showText) {}

bool ActivityIndicator::isIdle() const { return !m_engine || !m_engine->isBusy(); }

String ActivityIndicator::statusText() const { return m_engine ? m_engine->statusText() : String(); }

const ImageHolderArray& ActivityIndicator::frames() const {
    return m_stripChoice == 0 ? screenWidthImageWW() : screenWidthImageWB();
}

int ActivityIndicator::frameIndexAt(uint32_t tick) const {
    const int count = frames().count();
    // An empty strip must leave here, as the remainder below would divide by zero.
    if (count == 0) return -1;
    // With 4 frames, tick 1130 gives 1130 / 125 = 9 and 9 % 4 = 1, so frame 1 shows until tick
    // 1250.
    return static_cast<int>((tick / FrameMilliseconds) % static_cast<uint32_t>(count));
}

void ActivityIndicator::layout(Graphics& g) {
    if (isIdle() || frames().isEmpty()) return;
    const ImageHolder first = frames().get(0);
    const int32_t fontHeight = g.fontHeight(m_style.font);
    bounds().height = std::max(first.height() + 2, fontHeight);
    const int32_t width = first.width() + 2;
    // With text shown, a wider box set beforehand is kept to leave room for the words; otherwise
    // the box shrinks to the picture plus 2.
    if (!m_showText || bounds().width <= width) bounds().width = width;
}

void ActivityIndicator::paint(Graphics& g) {
    if (isIdle()) return;
    const int index = frameIndexAt(ToolkitClock::tickCount());
    if (index < 0) return;
    const ImageHolder frame = frames().get(index);
    g.drawImage(frame.image(), 0, (bounds().height - frame.height()) / 2);
    if (!m_showText) return;
    const String text = statusText();
    if (text.isEmpty()) return;
    g.drawString(text, m_style.font, frame.width(),
                 (bounds().height - g.fontHeight(m_style.font)) / 2);
}
