#pragma once
// A box with a class name and a Style: paints its background and border from the style. Plain
// styled elements count only the border in their sizes (one pixel per bordered side); the inset
// groups are for the rich-text runs and the widgets that read them.
#include <cstdint>

#include "platform/core/String.h"
#include "ui/toolkit/Element.h"
#include "ui/toolkit/Style.h"

class StyledElement : public Element {
public:
    StyledElement() = default;
    explicit StyledElement(const Style& style) : m_style(style) {}
    ~StyledElement() override = default;

    // The background by kind (solid, half, gradients with factor 0.25, or none), then the
    // bordered sides of the local bounds with the style's corner.
    void paintBackground(Graphics& g) override;
    void paint(Graphics& g) override;

    // Fills the bounds white first when the style has no background of its own.
    void paintWithWhiteDefault(Graphics& g);

    Style getStyle() const { return m_style; }
    const Style& style() const { return m_style; }
    void setStyle(const Style& style) { m_style = style; }
    FontSpec getFontSpec() const { return m_style.font; }
    const String& name() const { return m_name; }
    void setName(const String& name) { m_name = name; }

    // Size from the inner size plus one pixel for each bordered side of that direction.
    void setOuterWidth(int32_t innerWidth);
    void setOuterHeight(int32_t innerHeight);
    // The local bounds less one pixel on each bordered side.
    Rect getContentBounds() const;

protected:
    String m_name;
    Style m_style;
};
