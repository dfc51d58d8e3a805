#pragma once
// What the engine's threads tell the screens: a small value record (kind, code, two ids, two
// texts, a number and, for results, named values) copied into the pending list and delivered
// on the UI thread.
#include <cstdint>

#include "data/engine/ParamList.h"
#include "platform/core/String.h"

enum EngineEventKind : int32_t {
    EventStarted = 0,
    EventProgress = 1,
    EventResult = 2,
    EventDone = 3,
    EventFailed = 4,
    EventNetworkChanged = 5,
    EventNewVersion = 6,
};

// Codes that are no task type, carried by done events.
enum EngineEventCode : int32_t {
    CodeDirectoryLoaded = 23,
    CodeListReloaded = 30,
    CodeAdsStored = 47,
    CodeSettingsSaved = 57,
    CodeFeedStored = 61,
};

class EngineEvent {
public:
    EngineEvent() = default;
    EngineEvent(int32_t kind, int32_t code, double id1 = 0, double id2 = 0, const String& text1 = String(),
                const String& text2 = String(), int32_t value = 0)
        : kind(kind), code(code), id1(id1), id2(id2), text1(text1), text2(text2), value(value) {}

    // The merge test of the pending list. The ids are compared with the other event's code, so
    // only events whose ids both equal their code merge (two network-change events, say); the
    // params are not compared.
    bool equals(const EngineEvent& other) const;

    int32_t kind = 0;
    int32_t code = 0;
    double id1 = 0;
    double id2 = 0;
    String text1;
    String text2;
    int32_t value = 0;
    ParamList params;
};
