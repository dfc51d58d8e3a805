#pragma once
// One row of a ListElement: a focusable styled box with a controller of its own, so the selected
// row takes keys first. Enter and the '5' key open it, a tap selects and opens it, and whatever
// else reaches its controller goes to the list. Subclasses draw it and say what opening means.
#include <cstdint>

#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/StyledElement.h"

class ListElement;

class ListItemElement : public StyledElement, public DelegatingController {
public:
    static constexpr int32_t KeyEnter = 13;
    static constexpr int32_t KeyFive = 53;

    explicit ListItemElement(ListElement* list);
    ~ListItemElement() override = default;

    // What opening the row means.
    virtual void activate() = 0;
    // The id of the record the row shows.
    virtual double rowId() = 0;

    // Empty: subclasses lay the row out and paint it.
    void layout(Graphics& g) override;
    void paint(Graphics& g) override;
    // Taking the focus tells the list which row is selected.
    void setFocused(bool focused) override;
    // Focuses the row, then opens it.
    void onPointerDown(int32_t x, int32_t y) override;

    // The controller part.
    void onKeyDown(int32_t key, const KeyMap& keys) override;
    void pointerDown(int32_t x, int32_t y) override;
    Controller* getDelegate() override;

    ListElement* list() const { return m_list; }

private:
    ListElement* m_list;
};
