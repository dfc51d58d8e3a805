#pragma once
// The controller that opens one form at a time for its owner screen: it goes on the screen stack
// while the dialog is up, draws the dialog and hands it the keys, taps and soft-key commands,
// comes off the stack once the dialog has closed, and reads the values back. Screens that ask
// for values (account set-up, settings pages, the send screens, the feed editors) derive from it.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/String.h"
#include "ui/toolkit/DelegatingController.h"
#include "ui/toolkit/Form.h"

class Callback;

class FormHost : public DelegatingController {
public:
    explicit FormHost(Controller* owner);
    // Deletes a form that is still open.
    ~FormHost() override;

    // Deletes an open form first (one whose dialog is busy with the call that got here goes when
    // that call returns). Menu id 0 gives the "Done" and "Back" bar; a null cancel callback
    // closes the form. Takes both callbacks; the owner adds the items and calls show.
    Form* openForm(const String& title, int32_t menuId, Callback* done, Callback* cancel);
    Form* openForm(int32_t titleId, int32_t menuId, Callback* done, Callback* cancel);
    // Goes on the screen stack, then shows the form.
    void show();
    void closeForm();
    // The item's current text of the open form, empty when it has none.
    String getItemText(int32_t index) const;
    // 1 when the item's current state is set, else 0.
    int32_t getItemInt(int32_t index) const;
    Form* form() const { return m_form.get(); }

    Controller* getDelegate() override { return m_owner; }
    // A closed form is deleted and the host leaves the screen stack; an open one is drawn.
    void render(Graphics& g) override;
    // The dialog's bar while it is up, else the bar with only "Back".
    void setupMenu() override;
    bool preTranslateMessage(const AppMessageRecord& message) override;
    // The dialog's soft keys first; everything else goes to the owner.
    void handleCommand(int32_t command) override;
    // A press goes to the dialog, which may want the release (a held edit field).
    void pointerDown(int32_t x, int32_t y) override;
    void pointerUp(int32_t x, int32_t y) override;

protected:
    // True while the open form's dialog is up.
    bool formIsUp() const;
    // The current screen is this host, or the stack cannot tell.
    bool isCurrentScreen();

    Controller* m_owner;
    std::unique_ptr<Form> m_form;

private:
    // Runs a call of the open form; a form replaced meanwhile is deleted once it returns.
    template <class Call>
    auto withForm(Call call);
    void dropRetired();

    std::vector<std::unique_ptr<Form>> m_retired;
    int m_busy = 0;
};
