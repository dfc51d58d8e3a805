#include "ui/screens/AccountSetupScreen.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "platform/core/MethodCallback.h"
#include "platform/services/DeviceServices.h"
#include "platform/services/SettingsStore.h"
#include "ui/screens/MainController.h"
#include "ui/toolkit/MessageForm.h"

namespace {

// The server's time-zone list by whole-hour offset, from -11 to +14.
constexpr int32_t FirstOffset = -11;
constexpr int32_t ZoneIndexByOffset[] = {
    1,  3,  5,  6,  8,  11, 14, 19, 21, 22, 24, 25, 29,  // -11 .. +1
    30, 34, 37, 39, 42, 44, 45, 50, 54, 58, 59, 64, 65,  // +2 .. +14
};
constexpr int32_t ZoneCount = static_cast<int32_t>(sizeof(ZoneIndexByOffset) / sizeof(ZoneIndexByOffset[0]));

}  // namespace

AccountSetupScreen::AccountSetupScreen(Engine& engine, MainController* owner)
    : FormHost(owner), m_engine(engine), m_root(owner) {}

AccountSetupScreen::~AccountSetupScreen() {
    stopListening();
    m_waitBox.reset();
}

int32_t AccountSetupScreen::timeZoneIndex(int32_t offsetHours) {
    const int32_t position = offsetHours - FirstOffset;
    if (position < 0 || position >= ZoneCount) return 0;
    return ZoneIndexByOffset[position];
}

void AccountSetupScreen::start() {
    // Without its database the engine takes no task: the request could never be made and the
    // wait box would never go, so the user stays on the main screen (the error was shown).
    if (!m_engine.isOpen()) return;
    // Started again after the user left the form: one registration is enough.
    if (!m_listening) {
        m_engine.addListener(this);
        m_listening = true;
    }
    m_text1.clear();
    m_text2.clear();
    m_email = ownEmailAddress();
    m_zoneIndex = timeZoneIndex(timeZoneOffsetHours());
    m_flag = false;
    if (m_root) m_root->pushScreen(this);
    showForm();
}

void AccountSetupScreen::showForm() {
    Form* form = openForm(String(), MenuBarSetup,
                          new MethodCallback<AccountSetupScreen>(this, &AccountSetupScreen::configure), nullptr);
    form->addText(FormItemType::Text, StringEmailLabel, &m_email, 0);
    // The screen is already on the stack: only the dialog is shown.
    form->show();
}

void AccountSetupScreen::configure() {
    // A second confirmation while the request runs (a key reaching the form under the wait box)
    // would post the request twice and replace the wait box from inside its own call.
    if (m_waitBox) return;
    m_email = getItemText(0);
    SettingsStore& store = settings();
    store.setInt(SettingTimeZone, m_zoneIndex, u"userGmt", 1);
    store.setBool(SettingTimeZoneFlag, m_flag, u"30", 0);
    store.setString(SettingEmail, m_email, u"21", 0);
    store.save();
    const double ownAddress = m_email.equals(ownEmailAddress()) ? 1.0 : 0.0;
    m_engine.post(TaskCreateUser, ownAddress, 0, m_text1, m_text2, m_email);
    m_waitBox = std::make_unique<MessageForm>(this, String(StringWait, true), MenuBarWait, nullptr);
}

void AccountSetupScreen::setupMenu() { setMenuBar(MenuBarSetup); }

void AccountSetupScreen::onEngineEvent(const EngineEvent& event) {
    if (event.code != TaskCreateUser || event.kind == EventStarted) return;
    // The account request reports its outcome more than once; only the first answer counts.
    if (!m_waitBox) return;
    if (event.kind == EventDone) {
        // The request is done once the server answered, but only an answer that named the user
        // registers one: without that, every refresh would be dropped and the set-up never
        // offered again, so it is a failure the user can retry.
        if (settings().isRegistered()) {
            finish();
        } else {
            fail(m_engine.isOffline() ? StringOffline : StringServerUnavailable);
        }
        return;
    }
    if (event.id1 > 0) {
        fail(m_engine.isOffline() ? StringOffline : StringServerUnavailable);
    } else {
        fail(0);
    }
}

void AccountSetupScreen::finish() {
    m_waitBox.reset();
    closeForm();
    stopListening();
    // The user may have left the form meanwhile; the screen below is not this one's to pop.
    if (isCurrent() && m_root) m_root->popScreen();
    if (m_root) m_root->refreshNow();
}

void AccountSetupScreen::fail(int32_t messageId) {
    if (messageId != 0) showError(String(messageId, true));
    m_waitBox.reset();
    if (m_form && m_form->state() < Form::StateClosing) m_form->show();
}

void AccountSetupScreen::stopListening() {
    if (!m_listening) return;
    m_engine.removeListener(this);
    m_listening = false;
}

bool AccountSetupScreen::isCurrent() const { return m_root && m_root->currentScreen() == this; }
