#pragma once
// A controller that shows one child controller at a time (the article screen, the photo
// gallery) and handles a few command ids itself through bound callbacks; everything else goes
// to its delegate. It has no element of its own: it paints its current child's.
#include <cstdint>

#include "platform/core/SortedMap.h"
#include "ui/toolkit/DelegatingController.h"

class CardPanel : public DelegatingController {
public:
    CardPanel() = default;
    // Deletes the bound callbacks.
    ~CardPanel() override;

    void setDelegate(Controller* delegate) { m_delegate = delegate; }
    // Not owned; null shows nothing.
    void setCurrent(Controller* current) { m_current = current; }
    Controller* current() const { return m_current; }
    // Takes the callback, replacing (and deleting) an earlier binding of the same id.
    void bindCommand(int32_t command, Callback* callback);

    Controller* getDelegate() override { return m_delegate; }
    Controller* activeController() override;
    void onShown() override {}
    // The current child's element takes the whole surface and is painted.
    void render(Graphics& g) override;
    void handleCommand(int32_t command) override;
    void pointerDown(int32_t x, int32_t y) override;
    bool scrollUp() override;
    bool scrollDown() override;

private:
    Controller* m_delegate = nullptr;
    Controller* m_current = nullptr;
    IntKeyMap m_commands;
};
