#include "ui/screens/NewVersionTab.h"

#include "platform/core/Callback.h"
#include "platform/core/MemberCallback.h"
#include "platform/core/StringBuffer.h"
#include "platform/services/BrandProfile.h"
#include "ui/screens/ServerText.h"
#include "ui/toolkit/MarkupBuilder.h"
#include "ui/toolkit/RichTextView.h"

namespace {

// Through the link hooks, where every link leaving the program goes.
void openLinkInBrowser(const String& address) {
    if (RichTextView::linkHooks().openUrl) RichTextView::linkHooks().openUrl(address);
}

constexpr int32_t StringVersion = 2389;
constexpr int32_t StringAvailable = 2390;
constexpr int32_t StringDownloadNow = 2391;
constexpr int32_t StringDownloadLater = 2392;

}  // namespace

NewVersionTab::NewVersionTab(const String& version, Controller* owner, Callback* close)
    : m_owner(owner), m_close(close) {
    m_panel.setDelegate(this);
    StringBuffer markup;
    MarkupBuilder builder(markup);
    builder.appendResource(StringVersion);
    ServerText::appendPlain(markup, version);
    builder.appendResource(StringAvailable);
    markup.append(appVersion());
    markup.append(u")");
    builder.hr();
    builder.openLink(String(u"b:now"), String());
    builder.appendResource(StringDownloadNow);
    builder.closeTo(0);
    builder.br();
    builder.openLink(String(u"b:later"), String());
    builder.appendResource(StringDownloadLater);
    builder.closeTo(0);
    m_panel.view().addLinkAction(String(u"b:now"), MemberCallback::create(this, &NewVersionTab::downloadNow));
    m_panel.view().addLinkAction(String(u"b:later"), MemberCallback::create(this, &NewVersionTab::later));
    m_panel.setMarkup(markup);
}

NewVersionTab::~NewVersionTab() = default;

void NewVersionTab::downloadNow() {
    openLinkInBrowser(String(mobileSiteUrl()));
    later();
}

// The close callback takes the button (and so the page) out of the bar; nobody else holds the
// page then, so it goes too. The link action that called this is deleted by its view once it
// has returned.
void NewVersionTab::later() {
    if (m_close) m_close->invoke();
    delete this;
}
