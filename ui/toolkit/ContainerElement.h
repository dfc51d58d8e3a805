#pragma once
// A styled box with an ordered list of children that it owns: it paints them first to last and
// gives a press to the topmost child under it. Panels, lists and card stacks build on it.
#include "platform/core/Vector.h"
#include "ui/toolkit/StyledElement.h"

class ContainerElement : public StyledElement {
public:
    ContainerElement() : m_children(4) {}
    explicit ContainerElement(const Style& style) : StyledElement(style), m_children(4) {}
    // Deletes the children.
    ~ContainerElement() override;

    // Each child clipped to its bounds; the container's own background is its parent's job.
    void paint(Graphics& g) override;
    // Converts to local coordinates and hands the press to the last child that is hit; a press
    // on no child is dropped.
    void onPointerDown(int32_t x, int32_t y) override;

    // Takes ownership; null or a child already present changes nothing. Returns the child.
    Element* addChild(Element* child);
    void removeAll();

    int childCount() const { return m_children.count(); }
    Element* childAt(int index) const { return static_cast<Element*>(m_children.get(index)); }
    int indexOfChild(const Element* child) const {
        return m_children.indexOf(const_cast<Element*>(child));
    }

protected:
    // Takes ownership of a child made just now, which cannot be present yet: appended without
    // the search addChild makes, so filling a long list costs one step a child.
    Element* appendNewChild(Element* child) {
        if (child) m_children.add(child);
        return child;
    }

    PointerVector m_children;
};
