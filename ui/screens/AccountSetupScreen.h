#pragma once
// The first screen a new user meets after the splash: one form asking for the e-mail address
// (preset to the user's own), with the time zone taken from the device. Confirming saves the
// settings, asks the server to create or look up the account and shows a wait box until the
// engine answers; success leaves for the main screen with a refresh, failure shows the form again.
// Owned by the root controller, which starts it while no user is registered.
#include <cstdint>
#include <memory>

#include "data/engine/EngineListener.h"
#include "platform/core/String.h"
#include "ui/toolkit/FormHost.h"

class Engine;
class MainController;
class MessageForm;

class AccountSetupScreen : public FormHost, public EngineListener {
public:
    // The soft-key bar of the form ("Close" and "Next") and of the wait box ("Close").
    static constexpr int32_t MenuBarSetup = 2068;
    static constexpr int32_t MenuBarWait = 2067;
    static constexpr int32_t StringWait = 2108;
    static constexpr int32_t StringOffline = 2259;
    static constexpr int32_t StringServerUnavailable = 2278;
    static constexpr int32_t StringEmailLabel = 2434;
    // The settings the form writes.
    static constexpr int32_t SettingEmail = 2;
    static constexpr int32_t SettingTimeZone = 5;
    static constexpr int32_t SettingTimeZoneFlag = 7;

    AccountSetupScreen(Engine& engine, MainController* owner);
    // Stops listening when the set-up never finished.
    ~AccountSetupScreen() override;

    // The index into the server's time-zone list for a whole-hour UTC offset; 0 for an offset the
    // list does not cover (below -11 or above 14).
    static int32_t timeZoneIndex(int32_t offsetHours);

    // Listens to the engine, presets the address and the time zone, goes on the screen stack and
    // shows the form. Nothing while the engine has no database.
    void start();
    void showForm();
    // The user confirmed the form: the settings saved and the account asked for.
    void configure();

    void setupMenu() override;

    // EngineListener: only the outcome of the account request matters here.
    void onEngineEvent(const EngineEvent& event) override;
    void onEngineMessage(int32_t, const String&) override {}

    const String& emailText() const { return m_email; }
    int32_t zoneIndex() const { return m_zoneIndex; }
    MessageForm* waitBox() const { return m_waitBox.get(); }
    bool isListening() const { return m_listening; }

private:
    void finish();
    // A message id of 0 shows no message.
    void fail(int32_t messageId);
    void stopListening();
    bool isCurrent() const;

    Engine& m_engine;
    MainController* m_root;
    String m_text1;
    String m_text2;
    String m_email;
    int32_t m_zoneIndex = 0;
    bool m_flag = false;
    bool m_listening = false;
    std::unique_ptr<MessageForm> m_waitBox;
};
