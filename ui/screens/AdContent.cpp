/*
 * Turns the numbered parameters of an ad event into a record and reports views and clicks of it
 * back to the engine as tasks. Both reports share one path and differ only in the leading word.
 */
#include "ui/screens/AdContent.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineTask.h"
#include "data/engine/ParamList.h"
#include "data/store/SettingsTable.h"
#include "platform/core/DateTime.h"
#include "platform/core/StringBuffer.h"

namespace {

bool hasKey(const ParamList& params, int32_t key) {
    // get answers the fallback only for a missing key; two different fallbacks tell it apart.
    return !params.get(key, String(u"a")).equals(u"a") || !params.get(key, String(u"b")).equals(u"b");
}

}  // namespace

// A missing number becomes -1, unlike the 0 of a default record.
AdContent::AdContent(const ParamList& params)
    : m_number(hasKey(params, KeyNumber) ? params.get(KeyNumber).toInt() : -1),
      m_link(params.get(KeyLink)),
      m_image(params.get(KeyImage)),
      m_text(params.get(KeyText)),
      m_adId(params.get(KeyAdId)),
      m_extra(params.get(KeyExtra)) {}

void AdContent::reportView(Engine& engine) const { report(engine, u"view"); }

void AdContent::reportClick(Engine& engine) const { report(engine, u"click"); }

void AdContent::report(Engine& engine, const char16_t* type) const {
    if (m_adId.isEmpty()) return;
    StringBuffer when(type);
    when.append(u',');
    SettingsTable* state = engine.serverState();
    // Appends the time after the type and comma, using zone 0 when there is no server state.
    formatDate(currentUtcSeconds(true), state != nullptr ? state->timeZone() : 0, DateStyleIsoLocal, when);
    EngineTask task(TaskReportAd, 0, 0, m_adId, when.toString(), m_second);
    task.text4 = m_first;
    engine.submit(task);
}
