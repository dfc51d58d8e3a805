/*
 * Fills the form with the account from settings 49 and 50, the message and the link; "q" is added
 * when setting 51 is off.
 */
#include "data/protocol/TwitterRequest.h"

#include "platform/services/SettingsStore.h"

TwitterRequest::TwitterRequest(ProtocolEngine* engine, const String& message, const String& url)
    : ServerRequest(engine, 21) {
    SettingsStore& store = settings();
    form().add(u"duser", store.getString(49), true);
    form().add(u"dpw", store.getString(50), true);
    form().add(u"message", message, true);
    form().add(u"url", url, true);
    if (!store.getBool(51)) {
        form().addNumber(u"q", 1);
    }
}
