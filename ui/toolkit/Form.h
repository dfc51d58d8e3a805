#pragma once
// The platform-free model of a dialog that asks the user for values: a title, a soft-key bar,
// the callbacks for confirming and going back, and the items in display order. Screens fill it
// through their FormHost and read the values back once the user confirmed; NativeForm shows it.
#include <cstdint>
#include <memory>

#include "platform/app/AppMessage.h"
#include "platform/core/String.h"
#include "platform/core/Vector.h"
#include "ui/toolkit/FormItem.h"

class Callback;
class Graphics;

// What an item holds after the user confirmed.
struct FormItemValue {
    int32_t state = 0;  // a check box: 1 ticked, else 0
    int32_t selectedIndex = 0;  // a choice's option; a number item's value
    String text;  // a text field's text
};

class Form {
public:
    enum State : int32_t {
        StateNew = 0,
        StateShown = 1,
        StateDone = 2,  // confirmed, values read back
        StateClosing = 3,
        StateClosed = 4,
    };
    enum Result : int32_t { ResultNone = 0, ResultDone = 1, ResultCancelled = 2 };

    // Takes both callbacks (either may be null).
    Form(const String& title, int32_t menuId, Callback* done, Callback* cancel);
    // Deletes the items and both callbacks.
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    // The dialog operations; the model itself does nothing here.
    virtual void show() {}
    virtual void close() {}
    // True swallows the message (keys typed into the dialog).
    virtual bool preTranslateMessage(const AppMessageRecord&) { return false; }
    // Shows an item's options or text again after the screen changed them.
    virtual void refreshItem(int32_t) {}
    // The dialog drawn by the program over the whole surface.
    virtual void render(Graphics&) {}
    // A command of the dialog's soft keys; false when the dialog does not take it.
    virtual bool handleCommand(int32_t) { return false; }
    virtual void pointerDown(int32_t, int32_t) {}
    virtual void pointerUp(int32_t, int32_t) {}
    // True when the host should capture the pointer after a press for the release.
    virtual bool wantsPointerUp() const { return false; }

    // Labels given by string id are borrowed; all but check boxes and the two caption kinds get
    // ":" after a non-empty label. Labels given as text are used as they are. Each returns the
    // new item's index.
    int32_t addCheckBox(int32_t labelId, bool state);
    int32_t addNumber(int32_t labelId, int32_t value);
    // A null initial text leaves the field without text.
    int32_t addText(FormItemType type, int32_t labelId, const String* initialText, int32_t maxLength);
    int32_t addText(FormItemType type, const String& label, const String* initialText,
                    int32_t maxLength);
    int32_t addChoice(int32_t labelId);

    int32_t itemCount() const { return m_items.count(); }
    // Null outside [0, itemCount).
    FormItem* item(int32_t index) const { return static_cast<FormItem*>(m_items.get(index)); }
    FormItemValue itemValue(int32_t index) const;

    int32_t state() const { return m_state; }
    int32_t result() const { return m_result; }
    const String& title() const { return m_title; }
    int32_t menuId() const { return m_menuId; }
    Callback* doneCallback() const { return m_done.get(); }
    Callback* cancelCallback() const { return m_cancel.get(); }

protected:
    static String labelFor(FormItemType type, int32_t labelId);
    int32_t addItem(FormItem* item);

    int32_t m_state = StateNew;
    int32_t m_result = ResultNone;
    String m_title;
    int32_t m_menuId;
    std::unique_ptr<Callback> m_done;
    std::unique_ptr<Callback> m_cancel;
    PointerVector m_items;
};
