#pragma once
// The page where the user ticks entries and confirms: the tab selection, the feed selection and
// the keyword and custom feed editors build on it. Each item is a check-box link, in an order
// the user may change; Back leaves without saving, Done or the save button asks whether to save
// when something changed and hands the changes to the subclass.
#include <cstdint>
#include <memory>

#include "platform/core/Callback.h"
#include "platform/core/SortedMap.h"
#include "platform/core/String.h"
#include "platform/core/Vector.h"
#include "ui/toolkit/CheckItem.h"
#include "ui/toolkit/RichTextPanel.h"

class MarkupBuilder;

class CheckListScreen : public RichTextPanel {
public:
    static constexpr int32_t SaveChangesLabel = 2412;
    static constexpr int32_t SaveQuestion = 2468;
    static constexpr int32_t AnswerNo = 7;

    // The done callback is owned and runs each time the screen is to be left.
    CheckListScreen(const String& name, Controller* delegate, Callback* done);
    ~CheckListScreen() override;

    // Subclasses call it first, add their items and then render.
    virtual void load();
    virtual void unload() {}
    // Markup written under the save button.
    virtual void renderExtras(MarkupBuilder&) {}
    // Both maps are key -> id.
    virtual void apply(const StringIdMap& ticked, const StringIdMap& unticked) = 0;

    // An existing key gets the new item; the key goes into the display order again either way.
    void addItem(const String& key, const String& label, bool ticked, bool initiallyTicked, double id);
    void addItemCopy(const String& key, const String& label, bool ticked, double id);
    // Rebuilds the page from the items; painting keeps the controller's render.
    using RichTextPanel::render;
    void render();
    void toggleItem(const String& key);
    void toggleSelected();
    void moveSelected(int32_t n);
    void save();

    void setupMenu() override;
    void updateMenu() override;
    void handleCommand(int32_t command) override;

    const StringVector& order() const { return m_order; }
    const CheckItemMap& items() const { return m_items; }
    const String& title() const { return m_title; }
    bool isModified() const { return m_modified; }

    // The link of an item. A key may hold a double quote, which would end the attribute, so it
    // and the escape character are written as %22 and %25; keyOfHref reverses it.
    static String hrefOfKey(const String& key);
    // False when the link is no item's.
    static bool keyOfHref(const String& href, String& key);

private:
    void runDone();

    std::unique_ptr<Callback> m_done;
    StringVector m_order;
    String m_title;
    CheckItemMap m_items;
    bool m_modified = false;
};
