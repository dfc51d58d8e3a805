#pragma once
// One ad as the screens show and report it, taken from the values of an ad reply.
#include <cstdint>

#include "data/protocol/ProtocolEngine.h"

struct AdInfo {
    explicit AdInfo(const ParamList& values);

    String firstText;
    String secondText;
    // The "end" value, -1 when the reply had none.
    int32_t number = -1;
    String link;
    String image;
    String text;
    String report;
    String audit;
};
