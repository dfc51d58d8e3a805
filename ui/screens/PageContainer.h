#pragma once
// The content box of a screen that swaps pages in and out: a container from which a page's
// element can be taken back without being deleted (the page keeps owning it).
#include "ui/toolkit/ContainerElement.h"

class PageContainer : public ContainerElement {
public:
    PageContainer() = default;
    explicit PageContainer(const Style& style) : ContainerElement(style) {}
    ~PageContainer() override = default;

    // The child leaves the list and is no longer the container's; false when it was not there.
    bool takeChild(Element* child);
};
