/*
 * Turns a form's list of items into a scrolling page of captions and controls, and carries values
 * both ways between the two. Showing the form builds the control tree from the items, and each
 * paint lays it out again, so hit tests and scrolling work with the positions of the last paint.
 * Keys and pointer events go to the edit menu first while it is open, then to a control, and the
 * controls are compared with their items afterwards so that change callbacks run. Confirming
 * copies what was entered back into the items before anyone is told. Closing drops the tree, so
 * the values must have been read by then.
 */
#include "ui/toolkit/NativeForm.h"

#include <algorithm>

#include "platform/app/Application.h"
#include "platform/app/ReaderApp.h"
#include "platform/core/Callback.h"
#include "platform/graphics/Graphics.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/ContainerElement.h"
#include "ui/toolkit/Controller.h"
#include "ui/toolkit/FormControl.h"
#include "ui/toolkit/ToolkitClock.h"
#include "ui/toolkit/WrappedText.h"

namespace {

constexpr int32_t TitlePadding = 3;
constexpr int32_t ScrollBarWidth = 3;
constexpr int32_t MenuRowHeight = 20;
constexpr int32_t MenuSeparatorHeight = 5;
// One number serves both as the command that runEditMenuEntry() switches on and as the value the
// entry's text is made from. A 0 is a separator line, which can't be selected.
constexpr int32_t MenuEntries[] = {NativeForm::MenuUndo,  0, NativeForm::MenuCut,
                                   NativeForm::MenuCopy,  NativeForm::MenuPaste,
                                   NativeForm::MenuClear, 0, NativeForm::MenuSelectAll};
constexpr int32_t MenuEntryCount = static_cast<int32_t>(sizeof(MenuEntries) / sizeof(MenuEntries[0]));

// The value of a digits-only field; what does not fit in 32 bits stops at the largest value.
int32_t parseNumber(const String& text) {
    int64_t value = 0;
    for (int i = 0; i < text.length(); ++i) {
        const char16_t ch = text.charAt(i);
        if (ch < u'0' || ch > u'9') break;
        // Cutting at every digit, not once at the end, keeps the 64-bit product small however long
        // the text is. "12a3" gives 12 and an empty text gives 0.
        value = std::min<int64_t>(value * 10 + (ch - u'0'), INT32_MAX);
    }
    return static_cast<int32_t>(value);
}

String decimal(int32_t value) {
    StringBuffer text;
    text.append(value);
    return text.toString();
}

// The right and bottom edges are outside: x = 10 with width 5 covers 10 to 14. A rectangle of no
// size therefore contains no point.
bool contains(const Rect& r, int32_t x, int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// Items that only show their label. They are passed over when build() picks the first focus.
bool isCaption(FormItemType type) {
    return type == FormItemType::StaticText || type == FormItemType::ReadOnlyText;
}

}  // namespace

NativeForm::NativeForm(Controller* owner, const String& title, int32_t menuId, Callback* done,
                       Callback* cancel)
    // Titles come from the string table, some with markup: the title bar shows their text only.
    : Form(ReaderApp::stripTags(title), menuId, done, cancel), m_owner(owner), m_font(1, false, false, false),
      m_boldFont(1, true, false, false) {}

NativeForm::~NativeForm() { destroyDialog(); }

// Showing again while the dialog exists keeps its controls with what was typed in them; after
// close() they are built anew from the items.
void NativeForm::show() {
    if (!m_dialog) build();
    m_state = StateShown;
    // Back reaches the dialog as a key, which the focused edit field takes as a deletion.
    if (m_owner) {
        if (Application* app = m_owner->getApp()) {
            // Saved once only: a second show() would otherwise save the 1 set just below and
            // close() could not give the earlier mode back. -1 means nothing is saved.
            if (m_backKeyModeBefore < 0) m_backKeyModeBefore = app->backKeyMode();
            app->setBackKeyMode(1);
        }
    }
    requestRepaint();
}

void NativeForm::close() {
    // Makes a repeated close() do nothing. It relies on the states being numbered in order, with
    // StateClosing and StateClosed at the end.
    if (m_state >= StateClosing) return;
    m_state = StateClosing;
    destroyDialog();
    // The screen under the form gets its own Back again (on an article page: back to the list).
    if (m_owner && m_backKeyModeBefore >= 0) {
        if (Application* app = m_owner->getApp()) app->setBackKeyMode(m_backKeyModeBefore);
    }
    // Lets a later show() save the mode afresh.
    m_backKeyModeBefore = -1;
    m_state = StateClosed;
}

// Builds viewport, dialog, then a label and a control per item. Only the viewport is held by a
// smart pointer; m_dialog and the pointers in the items are plain ones that destroyDialog() has to
// clear.
void NativeForm::build() {
    m_viewport = std::make_unique<ContainerElement>();
    m_dialog = new ContainerElement(styleWhitePage());
    m_viewport->addChild(m_dialog);
    for (int32_t i = 0; i < itemCount(); ++i) {
        FormItem& it = *item(i);
        const FormItemType type = it.type();
        // A check box draws its own caption, so its item has no labelControl; code that uses that
        // pointer has to test it.
        if (type != FormItemType::CheckBox) {
            auto* label = new WrappedText();
            Style style;
            style.font = type == FormItemType::ReadOnlyText ? m_font : m_boldFont;
            label->setStyle(style);
            label->setText(captionOf(it));
            m_dialog->addChild(label);
            it.labelControl = label;
        }
        FormControl* control = nullptr;
        if (type == FormItemType::CheckBox) {
            control = new FormControl(FormControl::CheckBox, m_boldFont);
            control->setCaption(it.label());
            control->setChecked(it.initialState);
        } else if (type == FormItemType::Choice) {
            control = new FormControl(FormControl::Choice, m_font);
            if (it.selectedIndex > it.optionCount()) it.selectedIndex = 0;
            control->setOptions(it.options());
            control->setSelection(it.selectedIndex);
        } else if (it.isEdit()) {
            control = new FormControl(FormControl::Edit, m_font);
            // Stays 0, a plain single line, for an edit type that none of the tests below names.
            int32_t flags = 0;
            if (type == FormItemType::Text) flags = FormControl::MultiLine;
            if (type == FormItemType::Password) flags = FormControl::Password;
            if (type == FormItemType::ReadOnlyMultiLine) flags = FormControl::MultiLine | FormControl::ReadOnly;
            if (type == FormItemType::Number) flags = FormControl::DigitsOnly;
            control->setEditFlags(flags);
            control->setMaxLength(it.maxLength);
            if (type == FormItemType::Number) {
                control->setText(decimal(it.number));
            } else if (it.currentText()) {
                control->setText(it.currentText()->toString());
            }
        }
        if (control) {
            m_dialog->addChild(control);
            // Set before updateCounter(), which does nothing while the item has no control.
            it.control = control;
            updateCounter(it);
        }
    }
    // A form made of captions alone keeps -1. Focus lookups then find no item, and the action key
    // and the arrows left and right do nothing.
    m_focus = -1;
    for (int32_t i = 0; i < itemCount(); ++i) {
        if (!isCaption(item(i)->type()) && item(i)->control) {
            setFocus(i);
            break;
        }
    }
    m_scroll = 0;
}

// The pointers in the items are cleared before the tree goes, so none is left pointing at a freed
// control. It also runs when nothing is built, as when the destructor follows close().
void NativeForm::destroyDialog() {
    closeEditMenu();
    m_holdItem = -1;
    for (int32_t i = 0; i < itemCount(); ++i) {
        item(i)->control = nullptr;
        item(i)->labelControl = nullptr;
    }
    m_dialog = nullptr;
    m_viewport.reset();
    m_focus = -1;
}

// The first caption of an item, made before it has a control: "Name" with a limit of 20 gives
// "Name (20) ". For edit fields updateCounter() soon replaces it with the room left.
String NativeForm::captionOf(const FormItem& it) const {
    if (it.maxLength <= 0) return it.label();
    StringBuffer text(it.label());
    text.append(u" (");
    text.append(it.maxLength);
    text.append(u") ");
    return text.toString();
}

// Shows how many characters still fit: with a limit of 20 and 5 typed, "Name" becomes "Name (15)".
// Items without a limit keep their plain label.
void NativeForm::updateCounter(FormItem& it) {
    if (it.maxLength <= 0 || !it.isEdit() || !it.labelControl || !it.control) return;
    StringBuffer text(it.label());
    text.append(u" (");
    text.append(it.maxLength - it.control->length());
    text.append(u")");
    it.labelControl->setText(text.toString());
}

// Runs at every paint, since texts can only be measured with a Graphics. Items are stacked
// downwards in content coordinates, which know nothing of the title bar or the scroll position.
void NativeForm::layoutDialog(Graphics& g) {
    const int32_t width = g.width();
    const int32_t height = g.height();
    m_titleHeight = m_title.isEmpty() ? 0 : g.fontHeight(m_boldFont) + 2 * TitlePadding;
    const Rect client(0, m_titleHeight, width, std::max(height - m_titleHeight, 0));
    // Used as the right edge of the content rather than as a width, which is why x is taken off it
    // below. With a client 240 wide and a Margin of 4 the edge is 236, and a label starting at 4
    // is 236 - 4 + 2 = 234 wide.
    m_contentWidth = client.width - Margin;
    const int32_t x = Margin;
    int32_t y = Margin;
    for (int32_t i = 0; i < itemCount(); ++i) {
        FormItem& it = *item(i);
        it.top = y;
        it.y = y;
        int32_t labelHeight = 0;
        if (WrappedText* label = it.labelControl) {
            label->setBounds(Rect(x, y, m_contentWidth - x + 2, 0));
            // An empty caption is not laid out and keeps the height of 0 given just above, so its
            // control moves up to the item's top.
            if (!label->text().isEmpty()) label->layout(g);
            labelHeight = label->bounds().height;
        }
        FormControl* control = it.control;
        if (!control) {
            y += labelHeight;
            continue;
        }
        if (it.type() == FormItemType::CheckBox) {
            control->setBounds(Rect(x, y, m_contentWidth - x + 2, 0));
            control->layout(g);
            y += control->bounds().height + 4;
        } else {
            // Set in by 5 and 1 below the caption, ending at the common right edge. The height
            // comes from layout(), so the next item's y can only be worked out after it.
            control->setBounds(Rect(x + 5, y + labelHeight + 1, m_contentWidth - (x + 5), 0));
            control->layout(g);
            y = control->bounds().y + control->bounds().height + 4;
        }
    }
    m_nextY = y;
    // The whole content can be scrolled into view, whatever the screen did before.
    m_page = client.height;
    // This is the height of the content, not the largest scroll offset, which is m_scrollMax -
    // m_page. Content of 500 on a page of 300 scrolls from 0 to 200. Content of 200 counts as 300,
    // so the upper bound of the clamp below never drops under 0.
    m_scrollMax = std::max(m_nextY, client.height);
    m_scroll = std::clamp(m_scroll, 0, m_scrollMax - m_page);
    m_viewport->setBounds(client);
    // Scrolling moves the whole dialog up inside the viewport while the controls keep their
    // bounds. Pointer code therefore adds m_scroll back.
    m_dialog->setBounds(Rect(0, -m_scroll, client.width, m_scrollMax));
    m_lastClient = client;
}

// Layout comes first because everything drawn here uses its results. The edit menu is painted last
// so that it lies over the content, the title and the scroll bar.
void NativeForm::render(Graphics& g) {
    if (!m_dialog) return;
    layoutDialog(g);
    const int32_t width = g.width();
    g.fillRect(Rect(0, 0, width, g.height()), BrandColour::White, 255);
    if (m_titleHeight > 0) {
        g.fillRect(Rect(0, 0, width, m_titleHeight), BrandColour::Brand, 255);
        g.drawString(m_title, makeBoldFont(BrandColour::White), Margin, TitlePadding);
    }
    // The title bar is already painted, so content scrolled upwards has to be cut at the
    // viewport's edge.
    m_viewport->paintClipped(g);
    if (m_scrollMax > m_page && m_page > 0) {
        const Rect track(width - ScrollBarWidth, m_titleHeight, ScrollBarWidth, m_page);
        g.fillRect(track, BrandColour::TrackGrey, 255);
        // The bar shows the page's share of the content. With a page of 300 and content of 600 it
        // is 150 long, and at the last offset, 300, it starts 150 down and ends at the bottom. It
        // never gets shorter than 4 pixels.
        const int32_t length = std::max(m_page * m_page / m_scrollMax, 4);
        const int32_t top = m_titleHeight + m_scroll * m_page / m_scrollMax;
        g.fillRect(Rect(track.x, top, ScrollBarWidth, length), BrandColour::Brand, 255);
    }
    if (isEditMenuOpen()) paintEditMenu(g);
}

// Separators and positions outside the table both give 0, which runs nothing.
int32_t NativeForm::editMenuEntry(int32_t position) {
    return position >= 0 && position < MenuEntryCount ? MenuEntries[position] : 0;
}

int32_t NativeForm::editMenuEntryCount() { return MenuEntryCount; }

// Keeps the item's index and the point pressed; only edit fields get a menu. Until the first paint
// gives the box a size no entry can be hit, and a press just closes the menu.
void NativeForm::openEditMenu(int32_t index, int32_t x, int32_t y) {
    const FormItem* it = item(index);
    if (!m_dialog || !it || !it->control || it->control->kind() != FormControl::Edit) return;
    m_menuItem = index;
    m_menuSelection = 0;
    // Placed at the next paint, where the texts can be measured.
    m_menuBox = Rect(x, y, 0, 0);
}

// Sizes the box, moves it onto the screen, then draws it. Six texts and two separators make it 6 *
// 20 + 2 * 5 + 2 = 132 high.
void NativeForm::paintEditMenu(Graphics& g) {
    int32_t width = 0;
    int32_t height = 0;
    for (int32_t i = 0; i < MenuEntryCount; ++i) {
        if (MenuEntries[i] == 0) {
            height += MenuSeparatorHeight;
        } else {
            width = std::max(width, g.measureText(String(MenuEntries[i], true), m_font));
            height += MenuRowHeight;
        }
    }
    width += 16;
    height += 2;
    // A box 100 wide opened at x = 200 on a screen of 240 moves to 140. One wider than the screen
    // starts at 0, as the inner max keeps the clamp's bounds in order.
    const int32_t x = std::clamp(m_menuBox.x, 0, std::max(g.width() - width, 0));
    const int32_t y = std::clamp(m_menuBox.y, 0, std::max(g.height() - height, 0));
    m_menuBox = Rect(x, y, width, height);
    g.fillRect(m_menuBox, BrandColour::White, 255);
    g.drawBorder(m_menuBox, Style::BorderAll, BrandColour::Black, 0);
    // One pixel is left for the border. editMenuEntryAt() walks the rows with the same offset and
    // heights, so a change to either has to be made in both.
    int32_t top = y + 1;
    const int32_t textOffset = (MenuRowHeight - g.fontHeight(m_font)) / 2;
    for (int32_t i = 0; i < MenuEntryCount; ++i) {
        if (MenuEntries[i] == 0) {
            g.drawLine(x + 2, top + MenuSeparatorHeight / 2, x + width - 3, top + MenuSeparatorHeight / 2,
                       BrandColour::MidGrey);
            top += MenuSeparatorHeight;
            continue;
        }
        // A copy for each row, so that the white of the selected one doesn't carry over to the
        // next.
        FontSpec font = m_font;
        if (i == m_menuSelection) {
            g.fillRect(Rect(x + 1, top, width - 2, MenuRowHeight), BrandColour::Brand, 255);
            font.setColour(BrandColour::White);
        }
        g.drawString(String(MenuEntries[i], true), font, x + 8, top + textOffset);
        top += MenuRowHeight;
    }
}

// With the box at y = 100, 101 to 120 is entry 0, 121 to 125 the separator, and entry 2 starts at
// 126. Separators and the border give -1 just as points outside do, so pointerDown() tests the box
// again to tell them apart.
int32_t NativeForm::editMenuEntryAt(int32_t x, int32_t y) const {
    if (!contains(m_menuBox, x, y)) return -1;
    int32_t top = m_menuBox.y + 1;
    for (int32_t i = 0; i < MenuEntryCount; ++i) {
        const int32_t height = MenuEntries[i] == 0 ? MenuSeparatorHeight : MenuRowHeight;
        if (y >= top && y < top + height) return MenuEntries[i] == 0 ? -1 : i;
        top += height;
    }
    return -1;
}

void NativeForm::editMenuKey(int32_t key) {
    if (key == 38 || key == 40) {
        const int32_t step = key == 40 ? 1 : -1;
        // Steps over separators: down from entry 0 goes to 2. At either end the loop finds nothing
        // and the selection stays, without wrapping round.
        for (int32_t i = m_menuSelection + step; i >= 0 && i < MenuEntryCount; i += step) {
            if (MenuEntries[i] != 0) {
                m_menuSelection = i;
                break;
            }
        }
    } else if (key == 13) {
        runEditMenuEntry(m_menuSelection);
    }
}

void NativeForm::runEditMenuEntry(int32_t position) {
    const FormItem* it = item(m_menuItem);
    // Looked up before the menu closes, while m_menuItem still names the field it was opened for.
    FormControl* control = it ? it->control : nullptr;
    closeEditMenu();
    if (!control) return;
    switch (editMenuEntry(position)) {
    case MenuUndo:
        control->undo();
        break;
    case MenuCut:
        control->cut();
        break;
    case MenuCopy:
        control->copy();
        break;
    case MenuPaste:
        control->paste();
        break;
    case MenuClear:
        control->clear();
        break;
    case MenuSelectAll:
        control->selectAll();
        break;
    default:
        break;
    }
}

FormControl* NativeForm::focusedControl() const {
    const FormItem* it = item(m_focus);
    return it ? it->control : nullptr;
}

// The old control loses the focus first, so two never have it at once. An index without a control
// leaves the form with no focus.
void NativeForm::setFocus(int32_t index) {
    if (FormControl* old = focusedControl()) old->setHasFocus(false);
    m_focus = -1;
    const FormItem* it = item(index);
    if (it && it->control) {
        m_focus = index;
        it->control->setHasFocus(true);
    }
}

// Items without a control are skipped. With no focus, moving down starts at item 0. False means
// nothing lies that way, and onKey() then scrolls instead.
bool NativeForm::moveFocus(int32_t direction) {
    for (int32_t i = m_focus + direction; i >= 0 && i < itemCount(); i += direction) {
        if (item(i)->control) {
            setFocus(i);
            return true;
        }
    }
    return false;
}

void NativeForm::scrollBy(int32_t delta) {
    m_scroll = std::clamp(m_scroll + delta, 0, std::max(m_scrollMax - m_page, 0));
}

// Bottom first, then top, so an item taller than the page ends up showing its start. With a page
// of 100, a top of 50 and a bottom of 180, the first step scrolls to 80 and the second back to 50.
void NativeForm::scrollFocusIntoView() {
    const FormControl* control = focusedControl();
    if (!control || m_page <= 0) return;
    const FormItem& it = *item(m_focus);
    // The item's caption comes into view with its control when the two fit together.
    const int32_t top = std::min(it.top, control->bounds().y);
    const int32_t bottom = control->bounds().y + control->bounds().height + 2;
    if (bottom - m_scroll > m_page) scrollBy(bottom - m_page - m_scroll);
    if (top - m_scroll < 0) scrollBy(top - m_scroll);
}

// True means the message was used up here; false leaves it to the caller.
bool NativeForm::preTranslateMessage(const AppMessageRecord& message) {
    if (!m_dialog) return false;
    // In full-screen mode the soft keys come as keys; the frame shows the bar for them.
    if ((message.message == AppMessage::KeyDown || message.message == AppMessage::KeyUp) &&
        (message.wParam == SoftKeyLeft || message.wParam == SoftKeyRight)) {
        return false;
    }
    if (isEditMenuOpen()) {
        // The menu takes the keys while it is open; Back takes it down.
        if (message.message == AppMessage::KeyDown) {
            editMenuKey(static_cast<int32_t>(message.wParam));
        } else if (message.message == AppMessage::HotKey) {
            if ((message.lParam & AppMessage::HotKeyRelease) != 0) closeEditMenu();
        } else if (message.message != AppMessage::KeyUp && message.message != CharMessage) {
            // Key releases and characters don't get here: they are swallowed, so that a key
            // pressed for the menu isn't also typed into the field under it.
            return false;
        }
        syncControls();
        requestRepaint();
        return true;
    }
    switch (message.message) {
    case AppMessage::KeyDown:
        onKey(static_cast<int32_t>(message.wParam));
        break;
    case AppMessage::KeyUp:
        break;
    case CharMessage:
        typeChar(static_cast<char16_t>(message.wParam));
        break;
    case AppMessage::HotKey: {
        // The key code is in the upper 16 bits of lParam. Back is used up on both press and
        // release but acts on the release alone, so one press counts once.
        const auto key = static_cast<int32_t>((message.lParam >> 16) & 0xFFFF);
        if (key != KeyBack) return false;
        if ((message.lParam & AppMessage::HotKeyRelease) != 0) onBack();
        break;
    }
    default:
        return false;
    }
    // The key may have closed the form through confirm() or cancel(), which leaves no controls to
    // compare.
    if (m_dialog) syncControls();
    requestRepaint();
    return true;
}

void NativeForm::onKey(int32_t key) {
    FormControl* control = focusedControl();
    switch (key) {
    case 38:  // up
    case 40:  // down
        // The arrows move the focus while there is a control to go to and scroll after that, so
        // captions past the last control can still be reached.
        if (moveFocus(key == 40 ? 1 : -1)) {
            scrollFocusIntoView();
        } else {
            scrollBy(key == 40 ? LineStep : -LineStep);
        }
        return;
    case 33:  // page up
        scrollBy(-m_page);
        return;
    case 34:  // page down
        scrollBy(m_page);
        return;
    case 37:  // left
    case 39:  // right
        if (!control) return;
        if (control->kind() == FormControl::Choice) control->step(key == 39 ? 1 : -1);
        if (control->kind() == FormControl::Edit) control->moveCaret(key == 39 ? 1 : -1);
        return;
    case 36:  // home
        if (control) control->caretHome();
        return;
    case 35:  // end
        if (control) control->caretEnd();
        return;
    case 13:  // the action key: ticks a check box; on another control it is the dialog's OK
        if (!control) return;  // a dialog without fields (a wait box) has nothing to confirm
        if (control->kind() == FormControl::CheckBox) {
            control->setChecked(!control->isChecked());
        } else {
            handleCommand(Controller::CommandOk);
        }
        return;
    case 32:
        // The space typed into an edit field comes as its character.
        if (control && control->kind() == FormControl::CheckBox) {
            control->setChecked(!control->isChecked());
        }
        return;
    default:
        // Letters, digits and signs come as the characters the keyboard typed (Shift and the
        // layout applied), never from the key codes.
        break;
    }
}

void NativeForm::typeChar(char16_t ch) {
    FormControl* control = focusedControl();
    if (control && control->kind() == FormControl::Edit) control->insert(ch);
}

// Back deletes in an editable field as long as there is something to delete, and only then leaves
// the form. With "ab" and the caret at the end, the third Back cancels.
void NativeForm::onBack() {
    FormControl* control = focusedControl();
    if (control && control->isEditable() && control->deleteBack()) return;
    handleCommand(Controller::CommandBack);
}

// An open menu takes the press whole: an entry runs, a separator leaves the menu up, and a press
// outside closes it without reaching the control below. It is tested before the title bar, which
// it may cover.
void NativeForm::pointerDown(int32_t x, int32_t y) {
    m_holdItem = -1;
    if (!m_dialog) return;
    if (isEditMenuOpen()) {
        const int32_t position = editMenuEntryAt(x, y);
        if (position >= 0) {
            runEditMenuEntry(position);
            syncControls();
        } else if (!contains(m_menuBox, x, y)) {
            closeEditMenu();
        }
        requestRepaint();
        return;
    }
    if (y < m_titleHeight) return;
    const int32_t cx = x;
    // From screen to content coordinates: y = 130 under a title of 20, scrolled by 50, is 160.
    const int32_t cy = y - m_titleHeight + m_scroll;
    for (int32_t i = 0; i < itemCount(); ++i) {
        FormControl* control = item(i)->control;
        if (!control || !control->rectContains(cx, cy)) continue;
        setFocus(i);
        if (control->kind() == FormControl::Edit) {
            // The release tells a tap from a hold, which keeps the selection for the menu.
            m_holdItem = i;
            m_holdTick = ToolkitClock::tickCount();
        } else {
            // Controls other than edit fields act on the press. The callback run by syncControls()
            // may close the form, so the loop ends right after it.
            control->tap(cx - control->bounds().x, cy - control->bounds().y);
            syncControls();
        }
        break;
    }
    requestRepaint();
}

void NativeForm::pointerUp(int32_t x, int32_t y) {
    const int32_t held = m_holdItem;
    // Cleared before anything else so that a press is used once. A release with no press on an
    // edit field behind it finds no item and returns.
    m_holdItem = -1;
    const FormItem* it = item(held);
    if (!m_dialog || !it || !it->control) return;
    FormControl& control = *it->control;
    const int32_t cx = x;
    const int32_t cy = y - m_titleHeight + m_scroll;
    // A press of exactly HoldMilliseconds is already a hold. A tap goes to the field first
    // pressed, even when the pointer has since left it.
    if (ToolkitClock::tickCount() - m_holdTick < HoldMilliseconds) {
        control.tap(cx - control.bounds().x, cy - control.bounds().y);
    } else if (control.rectContains(cx, cy)) {
        // Only a hold that stayed on its field asks for the menu.
        openEditMenu(held, x, y);
    }
    requestRepaint();
}

// Brings counters and choices up to date after input. Returns false when a change callback closed
// the form, since its controls are gone by then.
bool NativeForm::syncControls() {
    for (int32_t i = 0; i < itemCount(); ++i) {
        FormItem& it = *item(i);
        FormControl* control = it.control;
        if (!control) continue;
        updateCounter(it);
        if (it.isChoice() && control->selection() != it.selectedIndex) {
            // Stored before the callback, which then sees the new choice; a nested pass finds the
            // two equal and doesn't call it again.
            it.selectedIndex = control->selection();
            if (it.changeCallback) {
                it.changeCallback->invoke();
                if (!m_dialog) return false;
            }
        }
    }
    return true;
}

// The way from item to control, for when the program has changed an item that is on show. Check
// boxes and read-only multi-line fields are left alone.
void NativeForm::refreshItem(int32_t index) {
    FormItem* it = item(index);
    if (!m_dialog || !it) return;
    const FormItemType type = it->type();
    if (type == FormItemType::Choice && it->control) {
        it->control->setOptions(it->options());
        // Makes the control agree with the item, so the next syncControls() doesn't take the
        // program's change for the user's.
        it->control->setSelection(it->selectedIndex);
    } else if (isCaption(type) && it->labelControl) {
        it->labelControl->setText(it->label());
    } else if ((type == FormItemType::Text || type == FormItemType::Password ||
                type == FormItemType::Number) &&
               it->control && it->shownText()) {
        it->control->setText(it->shownText()->toString());
        updateCounter(*it);
    }
    requestRepaint();
}

// Needs the controls, so it has to run before close(). Captions and read-only fields have nothing
// to bring back.
void NativeForm::readBack() {
    for (int32_t i = 0; i < itemCount(); ++i) {
        FormItem& it = *item(i);
        const FormControl* control = it.control;
        if (!control) continue;
        switch (it.type()) {
        case FormItemType::CheckBox:
            it.currentState = control->isChecked();
            break;
        case FormItemType::Choice:
            it.selectedIndex = control->selection();
            break;
        case FormItemType::Text:
        case FormItemType::Password:
            // Whole, as typed: the request layer encodes it.
            it.setCurrentText(control->text());
            break;
        case FormItemType::Number:
            it.selectedIndex = parseNumber(control->text());
            break;
        default:
            break;
        }
    }
}

// The result and the values are in place before the callback or the owner hears of it, so either
// can read them from the items. The form doesn't close itself here.
void NativeForm::confirm() {
    m_result = ResultDone;
    m_state = StateDone;
    readBack();
    if (m_done) {
        m_done->invoke();
    } else if (m_owner) {
        m_owner->handleCommand(Controller::CommandDone);
    }
}

// A cancel callback takes over completely, closing included; the form closes itself only when
// there is none. Nothing is read back.
void NativeForm::cancel() {
    m_result = ResultCancelled;
    if (m_cancel) {
        m_cancel->invoke();
    } else {
        close();
    }
}

bool NativeForm::handleCommand(int32_t command) {
    if (!m_dialog) return false;
    if (isEditMenuOpen()) {
        closeEditMenu();
        requestRepaint();
        // With the menu open, Back and Cancel take down only the menu. OK, Next and Done close it
        // and still confirm the form.
        if (command == Controller::CommandBack || command == Controller::CommandCancel) return true;
    }
    switch (command) {
    case Controller::CommandOk:
    case Controller::CommandNext:
    case Controller::CommandDone:
        confirm();
        return true;
    case Controller::CommandCancel:
    case Controller::CommandBack:
        cancel();
        return true;
    default:
        return false;
    }
}

void NativeForm::requestRepaint() {
    if (m_owner) m_owner->repaint();
}
