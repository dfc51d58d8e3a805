/*
 * Prepares a feed request in two stages: the constructor writes usage totals and reader settings,
 * and send adds the pending ad events just before the base class starts paging. Since the base
 * class copies the form after that, every page carries the same events.
 */
#include "data/protocol/RssRequest.h"

#include "data/protocol/AdEventsDocument.h"
#include "platform/services/SettingsStore.h"

RssRequest::RssRequest(ProtocolEngine* engine, int kind) : ServerRequest(engine, kind) {
    SettingsStore& store = settings();
    UsageReport usage;
    if (engine != nullptr) {
        // Collecting takes the counts out of the engine, so each constructed request holds counts
        // that no later one will report.
        usage = engine->collectUsage();
    }
    if (usage.total1 != 0 || usage.total2 != 0) {
        query().append(u"&t0=");
        query().append(usage.total1);
        query().append(u"&t1=");
        query().append(usage.total2);
    }
    form().addNumber(u"favfeed", 1);
    form().addNumber(u"c", 1);
    if (int32_t t = store.getInt(29); t != 0) {
        form().addNumber(u"t", t);
    }
    // Only kinds 22 and 29 ask for articles, up to setting 28 if it is nonzero; other kinds send
    // "noitems".
    if (kind == 22 || kind == 29) {
        if (int32_t maxItems = store.getInt(28); maxItems != 0) {
            form().addNumber(u"maxitems", maxItems);
        }
    } else {
        form().addNumber(u"noitems", 1);
    }
    form().addNumber(u"im", 1);
    if (String region = store.getString(6); !region.isEmpty()) {
        form().add(u"region", region, true);
    }
    if (String locale = store.getString(57); !locale.isEmpty()) {
        form().add(u"l", locale, true);
    }
    // The third total counts here but not for the query: totals 0, 0, 4 send the tables without
    // "t0" and "t1".
    if (usage.total1 != 0 || usage.total2 != 0 || usage.total3 != 0) {
        form().add(u"tbn", usage.names, true);
        form().add(u"tb0", usage.counts1, true);
        form().add(u"tb1", usage.counts2, true);
        form().add(u"tb2", usage.counts3, true);
    }
}

int RssRequest::send() {
    attachAdEvents();
    return ServerRequest::send();
}

void RssRequest::attachAdEvents() {
    form().add(u"adr", AdEventsDocument::fromTable(protocolEngine()), true);
    m_adEventsAttached = true;
}
