#include "ui/toolkit/MessageForm.h"

#include "ui/toolkit/ScreenStack.h"

MessageForm::MessageForm(Controller* owner, const String& text, int32_t menuId, Callback* done)
    : FormHost(owner), m_text(text), m_doneCallback(done) {
    Form* form = openForm(String(), menuId, done, nullptr);
    form->addText(FormItemType::ReadOnlyText, text, nullptr, 0);
    ScreenStack::push(this);
    form->show();
}

MessageForm::~MessageForm() {
    closeForm();
    m_text.clear();
    m_doneCallback = nullptr;
    // Back may have closed it already and the next paint taken it off the stack.
    if (ScreenStack::current() == this) ScreenStack::pop();
}
