/*
 * Holds the children in one vector whose order serves twice: forwards for painting and backwards
 * for finding the child under a press. The destructor goes through removeAll, so the children are
 * deleted in one place.
 */
#include "ui/toolkit/ContainerElement.h"

ContainerElement::~ContainerElement() { removeAll(); }

void ContainerElement::paint(Graphics& g) {
    for (int i = 0; i < m_children.count(); ++i) {
        childAt(i)->paintClipped(g);
    }
}

void ContainerElement::onPointerDown(int32_t x, int32_t y) {
    // Changes x and y in place, so the hit tests and the child receive local coordinates.
    toLocal(x, y);
    for (int i = m_children.count() - 1; i >= 0; --i) {
        Element* child = childAt(i);
        if (child->hitTest(x, y)) {
            child->onPointerDown(x, y);
            return;
        }
    }
}

Element* ContainerElement::addChild(Element* child) {
    // A child listed twice would be deleted twice in removeAll.
    if (child && !m_children.contains(child)) m_children.add(child);
    return child;
}

void ContainerElement::removeAll() {
    // Empty the list before deleting, so a child's destructor never sees its siblings half gone.
    PointerVector children = std::move(m_children);
    // A new vector replaces the moved-from one, so children can be added again afterwards.
    m_children = PointerVector(4);
    for (int i = 0; i < children.count(); ++i) {
        delete static_cast<Element*>(children.get(i));
    }
}
