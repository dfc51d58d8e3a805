#include "data/protocol/AdInfo.h"

AdInfo::AdInfo(const ReplyValues& values)
    : number(values.containsKey(0) ? values.get(0).toInt() : -1),
      link(values.get(7)),
      image(values.get(1)),
      text(values.get(2)),
      report(values.get(5)),
      audit(values.get(4)) {}
