/*
 * Picks six of the reply's keyed values; firstText and secondText stay empty.
 */
#include "data/protocol/AdInfo.h"

AdInfo::AdInfo(const ParamList& values)
    : number(values.get(0, String(u"-1")).toInt()),
      link(values.get(7)),
      image(values.get(1)),
      text(values.get(2)),
      report(values.get(5)),
      audit(values.get(4)) {}
