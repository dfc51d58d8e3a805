/*
 * Owns the current form and forwards messages, commands and pointer events to it, counting nested
 * calls so that a callback which opens another form does not destroy the one whose code is still
 * running. A replaced form waits in a retired list until that count is back at zero. Closing takes
 * two stages: closeForm only asks the form to close, and a later render that finds it closed
 * deletes it and takes the host off the stack.
 */
#include "ui/toolkit/FormHost.h"

#include "platform/core/MethodCallback.h"
#include "platform/graphics/Graphics.h"
#include "ui/toolkit/BrandStyles.h"
#include "ui/toolkit/NativeForm.h"
#include "ui/toolkit/ScreenStack.h"

FormHost::FormHost(Controller* owner) : m_owner(owner) {}

FormHost::~FormHost() = default;

Form* FormHost::openForm(const String& title, int32_t menuId, Callback* done, Callback* cancel) {
    if (m_form) {
        // A done or change callback may open the next form while the old one is still running.
        if (m_busy > 0) {
            // The running call still holds a reference to this form, so ownership moves to the
            // list and the object stays alive.
            m_retired.push_back(std::move(m_form));
        } else {
            m_form.reset();
        }
    }
    if (menuId == 0) menuId = MenuBarDoneBack;
    if (cancel == nullptr) cancel = new MethodCallback<FormHost>(this, &FormHost::closeForm);
    m_form = std::make_unique<NativeForm>(m_owner, title, menuId, done, cancel);
    return m_form.get();
}

Form* FormHost::openForm(int32_t titleId, int32_t menuId, Callback* done, Callback* cancel) {
    return openForm(String(titleId, true), menuId, done, cancel);
}

void FormHost::show() {
    ScreenStack::push(this);
    if (m_form) m_form->show();
}

void FormHost::closeForm() {
    if (m_form) m_form->close();
}

String FormHost::getItemText(int32_t index) const {
    const FormItem* item = m_form ? m_form->item(index) : nullptr;
    return item && item->currentText() ? item->currentText()->toString() : String();
}

int32_t FormHost::getItemInt(int32_t index) const {
    const FormItem* item = m_form ? m_form->item(index) : nullptr;
    return item && item->currentState ? 1 : 0;
}

// Relies on the numeric order of the states: StateClosing and anything above it count as not up.
bool FormHost::formIsUp() const { return m_form && m_form->state() < Form::StateClosing; }

bool FormHost::isCurrentScreen() {
    Controller* current = ScreenStack::current();
    return current == nullptr || current == this;
}

// Needs a non-null m_form, which callers check first. The count drops in a destructor, after the
// result has been computed, so a retired form can be deleted there. With one call nested in
// another, the inner exit takes the count from 2 to 1 and deletes nothing.
template <class Call>
auto FormHost::withForm(Call call) {
    struct Busy {
        FormHost& host;
        explicit Busy(FormHost& h) : host(h) { ++host.m_busy; }
        ~Busy() {
            --host.m_busy;
            host.dropRetired();
        }
    } busy(*this);
    return call(*m_form);
}

void FormHost::dropRetired() {
    if (m_busy == 0) m_retired.clear();
}

void FormHost::render(Graphics& g) {
    dropRetired();
    if (m_form && m_form->state() == Form::StateClosed) {
        m_form.reset();
        // Popping while another screen is on top would remove that screen instead of this host.
        if (isCurrentScreen()) ScreenStack::pop();
        // This paint drew nothing: the screen the form covered is drawn again right after it.
        if (m_owner) m_owner->repaint();
        return;
    }
    // A form that is not shown yet draws nothing: the page stays plain.
    g.fillRect(Rect(0, 0, g.width(), g.height()), BrandColour::White, 255);
    if (formIsUp()) m_form->render(g);
}

void FormHost::setupMenu() { setMenuBar(formIsUp() ? m_form->menuId() : MenuBarBack); }

bool FormHost::preTranslateMessage(const AppMessageRecord& message) {
    // Tests only that a form exists, so one that is already closing still receives messages.
    if (!m_form) return false;
    return withForm([&](Form& form) { return form.preTranslateMessage(message); });
}

void FormHost::handleCommand(int32_t command) {
    if (formIsUp() && withForm([&](Form& form) { return form.handleCommand(command); })) return;
    if (m_owner) m_owner->handleCommand(command);
}

void FormHost::pointerDown(int32_t x, int32_t y) {
    if (!formIsUp()) {
        DelegatingController::pointerDown(x, y);
        return;
    }
    // The release question is asked inside the same call because the press may replace m_form; the
    // answer then comes from the form that was pressed.
    const bool wantsRelease = withForm([&](Form& form) {
        form.pointerDown(x, y);
        return form.wantsPointerUp();
    });
    if (wantsRelease) capturePointer(this, x, y);
}

void FormHost::pointerUp(int32_t x, int32_t y) {
    if (formIsUp()) withForm([&](Form& form) { form.pointerUp(x, y); });
}
