/*
 * Adds the browse fields on construction: root, and setting 57 as l, each left out when empty.
 */
#include "data/protocol/BrowserRequest.h"

#include "platform/services/SettingsStore.h"

BrowserRequest::BrowserRequest(ProtocolEngine* engine, int kind, const String& root) : ServerRequest(engine, kind) {
    if (!root.isEmpty()) {
        form().add(u"root", root, true);
    }
    if (String locale = settings().getString(57); !locale.isEmpty()) {
        form().add(u"l", locale, true);
    }
}
