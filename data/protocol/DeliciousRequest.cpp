/*
 * Adds the delicious account from settings 44 and 45 to the form, and q=1 when setting 47 is off.
 */
#include "data/protocol/DeliciousRequest.h"

#include "platform/services/SettingsStore.h"

DeliciousRequest::DeliciousRequest(ProtocolEngine* engine, int kind) : ServerRequest(engine, kind) {
    SettingsStore& store = settings();
    form().add(u"duser", store.getString(44), true);
    form().add(u"dpw", store.getString(45), true);
    if (!store.getBool(47)) {
        form().addNumber(u"q", 1);
    }
}
