/*
 * Turns a viewed or clicked ad into one TaskReportAd, stamped with the event type and the time,
 * and submits it to the engine; an ad without an id is dropped.
 */
#include "ui/screens/EngineAdReporter.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "data/store/SettingsTable.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringBuffer.h"

void EngineAdReporter::reportView(const AdContent& ad) {
    if (Engine* engine = Engine::instance()) report(*engine, ad, u"view");
}

void EngineAdReporter::reportClick(const AdContent& ad) {
    if (Engine* engine = Engine::instance()) report(*engine, ad, u"click");
}

void EngineAdReporter::report(Engine& engine, const AdContent& ad, const char16_t* type) {
    if (ad.adId.isEmpty()) return;
    // "<type>,<local time>" in the server's zone, as the ad-events document carries it.
    StringBuffer when(type);
    when.append(u',');
    SettingsTable* state = engine.serverState();
    // Without a server state the zone falls back to 0, so the report still goes out with a time.
    formatDate(currentUtcSeconds(true), state != nullptr ? state->timeZone() : 0, DateStyleIsoLocal, when);
    EngineTask task(TaskReportAd, 0, 0, ad.adId, when.toString(), ad.second);
    task.text4 = ad.first;
    engine.submit(task);
}
