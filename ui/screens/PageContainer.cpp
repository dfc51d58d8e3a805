/*
 * Unlinks a child without deleting it; null is refused before the list is searched.
 */
#include "ui/screens/PageContainer.h"

bool PageContainer::takeChild(Element* child) { return child != nullptr && m_children.remove(child); }
