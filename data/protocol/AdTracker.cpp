/*
 * Turns a view or click into a queued task whose text is the type, a comma and the time, as in
 * "click," followed by the date.
 */
#include "data/protocol/AdTracker.h"

#include "data/store/SettingsTable.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringBuffer.h"

void AdTracker::reportView(ProtocolEngine& engine, const AdInfo& ad) { report(engine, ad, u"view"); }

void AdTracker::reportClick(ProtocolEngine& engine, const AdInfo& ad) { report(engine, ad, u"click"); }

void AdTracker::report(ProtocolEngine& engine, const AdInfo& ad, const char16_t* type) {
    if (ad.report.isEmpty()) {
        return;
    }
    StringBuffer when(type);
    when.append(u',');
    // Without a server state the time is written for zone 0.
    SettingsTable* state = engine.serverState();
    formatDate(currentUtcSeconds(true), state != nullptr ? state->timeZone() : 0, DateStyleIsoLocal, when);
    engine.submit(65, ad.report, when.toString(), ad.secondText, ad.firstText);
}
