/*
 * Fills the form with recipient, message and optional branding, then hands over to the paging send
 * of the base class.
 */
#include "data/protocol/MailItemRequest.h"

#include "resources/Resources.h"

namespace {

String resourceText(int id) {
    const resources::StringEntry* entry = resources::findString(id);
    return entry != nullptr ? String(entry->text) : String();
}

}  // namespace

int MailItemRequest::send(int flag, const String& address, const String& message) {
    form().add(u"address", address, true);
    form().add(u"msg", message, true);
    String tagline = resourceText(2073);
    // The application name travels only together with a tagline; a missing resource reads as empty
    // and drops both.
    if (!tagline.isEmpty()) {
        form().add(u"appname", resourceText(2070), true);
        form().add(u"tagline", tagline, true);
    }
    if (flag == 0) {
        form().addNumber(u"q", 1);
    }
    return ServerRequest::send();
}
