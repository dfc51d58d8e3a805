#pragma once
// Shows a Form as the program's own full-screen dialog: a title strip, one label and control per
// item stacked top to bottom in a vertically scrolling area, the form's soft-key bar, the Back
// key passed to the focused edit field (it deletes there), and a remaining-characters counter on
// length-limited fields. Keys reach it through the host's message hook, taps and soft-key
// commands through the host. Confirming reads the values back into the items and runs the done
// callback. Commands it does not take go on to the owner controller.
#include <cstdint>
#include <memory>

#include "platform/graphics/FontSpec.h"
#include "platform/graphics/Rect.h"
#include "ui/toolkit/Form.h"

class Controller;
class ContainerElement;
class FormControl;

class NativeForm : public Form {
public:
    // Where the next item goes at first, and the left edge of every item.
    static constexpr int32_t Margin = 5;
    // One step of the up and down keys.
    static constexpr int32_t LineStep = 24;
    // A press on an edit field held this long opens the edit context menu at the release.
    static constexpr uint32_t HoldMilliseconds = 500;
    // The edit context menu's entries (string ids; 0 is a separator).
    static constexpr int32_t MenuUndo = 2715;
    static constexpr int32_t MenuCut = 2716;
    static constexpr int32_t MenuCopy = 2717;
    static constexpr int32_t MenuPaste = 2718;
    static constexpr int32_t MenuClear = 2719;
    static constexpr int32_t MenuSelectAll = 2720;
    // The message a window backend posts for a typed character (wParam).
    static constexpr uint32_t CharMessage = AppMessage::Char;
    static constexpr int32_t KeyBack = 27;
    static constexpr uintptr_t SoftKeyLeft = 112;
    static constexpr uintptr_t SoftKeyRight = 113;

    // The owner gets the commands the dialog does not take and the repaint requests; it may be
    // null. Takes both callbacks.
    NativeForm(Controller* owner, const String& title, int32_t menuId, Callback* done,
               Callback* cancel);
    // Destroys the dialog, then the Form part deletes the items and callbacks.
    ~NativeForm() override;

    // Builds the dialog when there is none, shows it; state 1.
    void show() override;
    // Below state 3: closing, the dialog destroyed, closed.
    void close() override;
    bool preTranslateMessage(const AppMessageRecord& message) override;
    void refreshItem(int32_t index) override;
    void render(Graphics& g) override;
    // 1, 2005 and 2031 confirm; 2 and 2002 go back; anything else is not the dialog's.
    bool handleCommand(int32_t command) override;
    // A press on an edit field starts a hold; true when the release should come here.
    void pointerDown(int32_t x, int32_t y) override;
    void pointerUp(int32_t x, int32_t y) override;
    bool wantsPointerUp() const override { return m_holdItem >= 0; }
    // The edit context menu of a field, at a screen point; -1 selects nothing.
    void openEditMenu(int32_t index, int32_t x, int32_t y);
    bool isEditMenuOpen() const { return m_menuItem >= 0; }
    // The entry's string id (0 for a separator) and the highlighted entry.
    static int32_t editMenuEntry(int32_t position);
    static int32_t editMenuEntryCount();
    int32_t editMenuSelection() const { return m_menuSelection; }

    bool hasDialog() const { return m_dialog != nullptr; }
    // The item whose control has the keyboard focus, -1 for none.
    int32_t focusedItem() const { return m_focus; }
    int32_t scrollPosition() const { return m_scroll; }
    int32_t scrollMaximum() const { return m_scrollMax; }
    int32_t pageHeight() const { return m_page; }
    int32_t contentHeight() const { return m_nextY; }
    Controller* owner() const { return m_owner; }

private:
    void build();
    void destroyDialog();
    void layoutDialog(Graphics& g);
    String captionOf(const FormItem& item) const;
    void updateCounter(FormItem& item);
    void setFocus(int32_t index);
    bool moveFocus(int32_t direction);
    void scrollBy(int32_t delta);
    void scrollFocusIntoView();
    void onKey(int32_t key);
    void onBack();
    void typeChar(char16_t ch);
    // Carries the controls' values that change while typing into the items: counters and the
    // choices' selections, whose change callbacks run here. False when a callback closed the
    // dialog.
    bool syncControls();
    void readBack();
    void confirm();
    void cancel();
    void requestRepaint();
    FormControl* focusedControl() const;
    void closeEditMenu() { m_menuItem = -1; }
    void editMenuKey(int32_t key);
    void runEditMenuEntry(int32_t position);
    int32_t editMenuEntryAt(int32_t x, int32_t y) const;
    void paintEditMenu(Graphics& g);

    Controller* m_owner;
    std::unique_ptr<ContainerElement> m_viewport;  // the area below the title
    ContainerElement* m_dialog = nullptr;          // the content, the viewport's child
    FontSpec m_font;
    FontSpec m_boldFont;
    int32_t m_contentWidth = 0;
    int32_t m_nextY = Margin;
    int32_t m_focus = -1;
    Rect m_lastClient{-1, -1, -1, -1};
    int32_t m_titleHeight = 0;
    int32_t m_scroll = 0;
    int32_t m_scrollMax = 0;
    int32_t m_page = 0;
    int32_t m_holdItem = -1;
    uint32_t m_holdTick = 0;
    int32_t m_menuItem = -1;  // the field whose edit menu is open
    int32_t m_backKeyModeBefore = -1;  // the frame's Back-key mode before show, -1 for none
    int32_t m_menuSelection = -1;
    Rect m_menuBox;
};
