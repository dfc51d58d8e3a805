#pragma once
// The display record of one advertisement, as the headline lists and the article page keep it:
// taken from the values of an ad result event. Copies share their texts.
#include <cstdint>

#include "platform/core/String.h"

class ParamList;

class AdContent {
public:
    // Every text empty, number 0: the placeholder of an ad that has not arrived.
    AdContent() = default;
    // From the values of an ad result: number (key 0, -1 when absent), link (7), image (1),
    // text (2), ad id (5, the report text) and extra (4, the audit text).
    explicit AdContent(const ParamList& values);

    // Set by the user of the record; passed on with the ad reports.
    String first;
    String second;
    int32_t number = 0;
    String link;
    String image;
    String text;
    // Reports are sent only when it is not empty.
    String adId;
    String extra;
};
