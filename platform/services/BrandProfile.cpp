/*
 * Supplies the brand's fixed texts, its server and site addresses, the region-dependent
 * identifiers and small pieces of brand-coloured markup. Values that need building are made once,
 * by a function-local static that holds a reference to a String from keep(), so later calls return
 * the same text. The server address is the exception and is looked up at each call. Settings have
 * to be loaded before the first request for an identifier, because the region it finds then stays
 * for the run.
 */
#include "platform/services/BrandProfile.h"

#include "platform/core/StringBuffer.h"
#include "platform/core/Utf8.h"
#include "platform/services/SettingsStore.h"

#include <cstdlib>

#ifndef TOLVANE_SERVER_URL
#define TOLVANE_SERVER_URL "http://127.0.0.1:8642"
#endif
#ifndef TOLVANE_MOBILE_SITE_URL
#define TOLVANE_MOBILE_SITE_URL "http://m.example.com"
#endif
#ifndef TOLVANE_FEEDBACK_ADDRESS
#define TOLVANE_FEEDBACK_ADDRESS "feedback@example.com"
#endif

namespace {

const char16_t BrandColour[] = u"293891";

// Built on first use and never destroyed (worker threads may read them while the process ends).
const String& keep(const String& value) { return *new String(value); }

// Joins prefix and region with "_": "PLGN_c" and a region "eu" give "PLGN_c_eu". With no region
// the prefix stands alone, without a dangling "_".
String withRegion(const char16_t* prefix) {
    StringBuffer text(prefix);
    String region = settings().getString(6);
    if (!region.isEmpty()) {
        text.append(u'_');
        text.append(region);
    }
    return text.toString();
}

}  // namespace

const char16_t* appVersion() { return u"2.6.0"; }

const char* serverBaseUrl() {
    // Read at every request so a test can point the reader at the port its server got.
    const char* overridden = std::getenv("TOLVANE_SERVER_URL");
    // A variable that is set but empty counts as unset. The pointer may lead into the environment
    // itself, so it should be used before anything changes that variable.
    return overridden != nullptr && overridden[0] != '\0' ? overridden : TOLVANE_SERVER_URL;
}

const char16_t* appTitle() { return u"The Pellagrin"; }

const char16_t* brandCode() { return u".PLGN"; }

const char16_t* clientIdPrefix() { return u"PLGN_c"; }

const char16_t* mobileSiteUrl() {
    // The converted String must outlive the call, because the caller receives a bare pointer into
    // its text.
    static const String& url = keep(fromUtf8(TOLVANE_MOBILE_SITE_URL));
    return url.text();
}

const char16_t* feedbackAddress() {
    static const String& address = keep(fromUtf8(TOLVANE_FEEDBACK_ADDRESS));
    return address.text();
}

const String& emptyText() {
    static const String& empty = keep(String());
    return empty;
}

String clientId() {
    static const String& id = keep(withRegion(clientIdPrefix()));
    return id;
}

String parentId() {
    static const String& id = keep(withRegion(u"PLGN_p"));
    return id;
}

String headerLogoMarkup() {
    // The lambda runs only for the first call; it lets several appends build the value of one
    // static.
    static const String& markup = [] () -> const String& {
        StringBuffer text(u"<span b=\"");
        text.append(BrandColour);
        text.append(u"\">");
        text.append(u"<c><img s=\"/is.png\"/>");
        text.append(u"</c>");
        text.append(u"</span>");
        return keep(text.toString());
    }();
    return markup;
}

String brandLabelMarkup(const String& text) {
    StringBuffer markup(u"<span b=\"");
    markup.append(BrandColour);
    markup.append(u"\" s=\"g\"><color f=\"ffffff\">");
    markup.append(text);
    markup.append(u"</color></span>");
    return markup.toString();
}

// Differs from brandLabelMarkup() in the icon before the text and the space that keeps the two
// apart.
String brandBadgeMarkup(const String& text) {
    StringBuffer markup(u"<span b=\"");
    markup.append(BrandColour);
    markup.append(u"\" s=\"g\"><img s=\"/isi.png\"/><color f=\"ffffff\">");
    markup.append(u" ");
    markup.append(text);
    markup.append(u"</color></span>");
    return markup.toString();
}
