/*
 * Keeps the items in a map by key and their display order in a separate vector, and rebuilds the
 * whole page from both after each toggle or move. A subclass calls load, adds its items and
 * renders; from then on links and commands change the state. Saving compares each tick with its
 * initial value, asks the user, passes the differences to apply and runs the done callback.
 */
#include "ui/toolkit/CheckListScreen.h"

#include "platform/core/MethodCallback.h"
#include "platform/core/StringBuffer.h"
#include "platform/services/BrandProfile.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/RichTextView.h"
#include "ui/toolkit/StringActionCallback.h"

namespace {

constexpr const char16_t* ItemPrefix = u"feed:";
// Has to equal the length of ItemPrefix, since keyOfHref starts decoding at this index.
constexpr int ItemPrefixLength = 5;

void toggleAction(CheckListScreen& screen, const String& key) { screen.toggleItem(key); }

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

}  // namespace

CheckListScreen::CheckListScreen(const String& name, Controller* delegate, Callback* done)
    : m_done(done), m_order(4), m_title(name.isEmpty() ? String() : String(u"<b>") + name) {
    setDelegate(delegate);
}

CheckListScreen::~CheckListScreen() = default;

String CheckListScreen::hrefOfKey(const String& key) {
    StringBuffer href(ItemPrefix);
    for (int i = 0; i < key.length(); ++i) {
        const char16_t c = key.charAt(i);
        if (c == u'"') {
            href.append(u"%22");
        } else if (c == u'%') {
            // Without this escape a key that itself contains %22 would come back with a quote in
            // its place. The key 5"% becomes feed:5%22%25.
            href.append(u"%25");
        } else {
            href.append(c);
        }
    }
    return href.toString();
}

bool CheckListScreen::keyOfHref(const String& href, String& key) {
    if (!href.startsWith(ItemPrefix)) return false;
    StringBuffer out;
    for (int i = ItemPrefixLength; i < href.length(); ++i) {
        const char16_t c = href.charAt(i);
        // The length test makes sure two more characters exist. A percent sign not followed by two
        // hex digits is kept as an ordinary character.
        if (c == u'%' && i + 2 < href.length()) {
            const int high = hexValue(href.charAt(i + 1));
            const int low = hexValue(href.charAt(i + 2));
            if (high >= 0 && low >= 0) {
                // For %25 the digits 2 and 5 give 2 * 16 + 5 = 37, the percent sign. The loop then
                // skips both digits.
                out.append(static_cast<char16_t>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.append(c);
    }
    key = out.toString();
    return true;
}

void CheckListScreen::load() {
    m_order.clear();
    m_items.clear();
    m_modified = false;
    // Selection and scroll position return to the start, so nothing carries over from an earlier
    // visit.
    view().selectLink(0);
    view().setPosition(0, 0);
}

void CheckListScreen::addItem(const String& key, const String& label, bool ticked,
                              bool initiallyTicked, double id) {
    m_order.add(key);
    m_items.put(key, CheckItem{ticked, initiallyTicked, label, id});
}

void CheckListScreen::addItemCopy(const String& key, const String& label, bool ticked, double id) {
    // Using the same tick twice makes the item start out unchanged, so save passes over it until
    // it is toggled.
    addItem(key, label, ticked, ticked, id);
}

void CheckListScreen::render() {
    RichTextView& page = view();
    page.setOwner(this);
    page.clearLinkActions();
    // Read before the markup is replaced and restored at the end. Going by link and not by
    // position keeps the selection on the same item after a reorder.
    const String selected = page.selectedHref();

    StringBuffer markup;
    MarkupBuilder builder(markup);
    builder.append(brandLabelMarkup(m_title));
    builder.br();
    for (int i = 0; i < m_order.count(); ++i) {
        const String key = m_order.get(i);
        const CheckItem item = m_items.get(key);
        const String href = hrefOfKey(key);
        builder.checkbox(href, item.label, item.ticked);
        builder.br();
        // The action is registered under the same link text the check box carries, and holds the
        // plain key so nothing needs decoding on a tap.
        page.addLinkAction(href, new StringActionCallback<CheckListScreen>(this, &toggleAction, key));
    }
    builder.openCentre();
    builder.halfBreak();
    // This link lacks the item prefix, so keyOfHref rejects it, and toggleSelected and
    // moveSelected do nothing while the button is selected.
    builder.button(String(u"save"), SaveChangesLabel);
    page.addLinkAction(String(u"save"), new MethodCallback<CheckListScreen>(this, &CheckListScreen::save));
    renderExtras(builder);
    builder.closeTo(0);
    page.setMarkup(markup.toString());
    page.selectHref(selected);
}

void CheckListScreen::toggleItem(const String& key) {
    if (!m_items.containsKey(key)) return;
    CheckItem item = m_items.get(key);
    item.ticked = !item.ticked;
    // The item was changed as a copy, so it must go back into the map before render reads it.
    m_items.put(key, item);
    render();
}

void CheckListScreen::toggleSelected() {
    String key;
    if (keyOfHref(view().selectedHref(), key)) toggleItem(key);
}

void CheckListScreen::moveSelected(int32_t n) {
    String key;
    if (!keyOfHref(view().selectedHref(), key)) return;
    const int from = m_order.indexOf(key);
    const int to = from + n;
    // A move past either end leaves everything as it was, including the modified flag.
    if (from < 0 || to < 0 || to >= m_order.count()) return;
    const String other = m_order.get(to);
    // The two entries swap places and those between them stay: with A, B, C and A selected, n = 1
    // gives B, A, C and n = 2 gives C, B, A.
    m_order.set(key, to);
    m_order.set(other, from);
    m_modified = true;
    render();
    // Relies on the item at a position being the link with that index, so no link may be written
    // above the first check box.
    view().selectLink(to);
}

void CheckListScreen::save() {
    StringIdMap ticked;
    StringIdMap unticked;
    for (int i = 0; i < m_items.count(); ++i) {
        const CheckItem item = m_items.valueAt(i);
        // An item toggled twice is back at its initial tick and lands in neither map.
        if (item.ticked == item.initiallyTicked) continue;
        (item.ticked ? ticked : unticked).put(m_items.keyAt(i), item.id);
    }
    // A reorder alone also counts as a change, so apply can be called with two empty maps and a
    // subclass then finds the new sequence in order().
    if (ticked.count() == 0 && unticked.count() == 0 && !m_modified) {
        runDone();
        return;
    }
    const int32_t answer = askYesNoCancel(String(SaveQuestion, true));
    // Two answers count as yes. An answer that is neither yes nor no keeps the screen open with
    // its edits intact.
    if (answer == AnswerYes || answer == CommandOk) {
        apply(ticked, unticked);
        runDone();
    } else if (answer == AnswerNo) {
        runDone();
    }
}

void CheckListScreen::runDone() {
    if (m_done) m_done->invoke();  // may hide or replace this screen
}

void CheckListScreen::setupMenu() { setMenuBar(MenuBarDoneBack); }

void CheckListScreen::updateMenu() {
    // The base class goes first, so that the three entries set below have the last word.
    RichTextPanel::updateMenu();
    setMenuItem(MenuPopup, CommandUp, nullptr, true, false);
    setMenuItem(MenuPopup, CommandDone, nullptr, true, false);
    setMenuItem(MenuPopup, CommandBack, nullptr, true, false);
}

void CheckListScreen::handleCommand(int32_t command) {
    switch (command) {
    case CommandBack:
        runDone();
        break;
    case CommandDone:
        save();
        break;
    default:
        RichTextPanel::handleCommand(command);
        break;
    }
}
