/*
 * Handles a reply's status text by task: 18 keeps it, 19 saves it as setting 58, others use
 * ServerRequest.
 */
#include "data/protocol/FacebookRequest.h"

#include "platform/services/SettingsStore.h"

void FacebookRequest::onStatus(const String& text) {
    if (kind() == 18) {
        m_resultText = text;
    } else if (kind() == 19) {
        settings().setString(58, text, u"520", 1);
        settings().save();
    } else {
        ServerRequest::onStatus(text);
    }
}
