#pragma once
// A small animation that runs while the engine is busy, a new frame every 125 ms, optionally
// followed by the engine's status text. It never takes taps; while the engine is idle it neither
// sizes nor paints itself.
#include <cstdint>

#include "ui/toolkit/ImageHolderArray.h"
#include "ui/toolkit/StyledElement.h"

class ActivitySource;

class ActivityIndicator : public StyledElement {
public:
    static constexpr uint32_t FrameMilliseconds = 125;

    // stripChoice 0 is the white strip, anything else the black one. The source may be null
    // (then the indicator is always idle) and must outlive the indicator.
    ActivityIndicator(ActivitySource* engine, int32_t stripChoice, bool showText);
    ~ActivityIndicator() override = default;

    void layout(Graphics& g) override;
    void paint(Graphics& g) override;
    bool hitTest(int32_t, int32_t) override { return false; }

    virtual bool isIdle() const;
    // No determinate progress is known: the animation runs by time.
    virtual int32_t progressPosition() const { return 0; }
    virtual int32_t progressTotal() const { return 0; }
    virtual int32_t progressStep() const { return 0; }
    virtual String statusText() const;

    // The frame shown at the tick, or -1 when the strip has no frames.
    int frameIndexAt(uint32_t tick) const;

private:
    const ImageHolderArray& frames() const;

    ActivitySource* m_engine;
    int32_t m_stripChoice;
    bool m_showText;
};
