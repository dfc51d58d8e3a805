/*
 * Copies the numbered values of an ad result into named fields, which keeps the key numbers
 * private to this file.
 */
#include "ui/toolkit/AdContent.h"

#include "data/engine/ParamList.h"

namespace {

constexpr int32_t KeyEnd = 0;
constexpr int32_t KeyImage = 1;
constexpr int32_t KeyText = 2;
constexpr int32_t KeyAudit = 4;
constexpr int32_t KeyReport = 5;
constexpr int32_t KeyLink = 7;

}  // namespace

// The fallback "-1" goes through the same toInt as a delivered number.
AdContent::AdContent(const ParamList& values)
    : number(values.get(KeyEnd, String(u"-1")).toInt()),
      link(values.get(KeyLink)),
      image(values.get(KeyImage)),
      text(values.get(KeyText)),
      adId(values.get(KeyReport)),
      extra(values.get(KeyAudit)) {}
