#pragma once
// A form host that shows one read-only text at once, with a soft-key bar of its own: the wait
// box of the account set-up. It goes on the screen stack while it is up, since the dialog is
// drawn by the program, and comes off it when it closes or is deleted.
#include <cstdint>

#include "platform/core/String.h"
#include "ui/toolkit/FormHost.h"

class Callback;

class MessageForm : public FormHost {
public:
    // Takes the callback (may be null).
    MessageForm(Controller* owner, const String& text, int32_t menuId, Callback* done);
    // Closes the form and leaves the screen stack when it is still the current screen.
    ~MessageForm() override;

    const String& text() const { return m_text; }
    Callback* doneCallback() const { return m_doneCallback; }

private:
    String m_text;
    Callback* m_doneCallback;  // owned by the form
};
