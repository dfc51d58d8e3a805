#pragma once
// Where the toolkit sends the view report of an ad a list has just shown. The reports are a
// server request, which the toolkit cannot reach: the screens install the reporter at start-up.
// Without one, shown ads are not reported. UI thread only.
#include "ui/toolkit/AdContent.h"

class AdReporter {
public:
    virtual void reportView(const AdContent& ad) = 0;

    // Null until the screens install one; not owned.
    static AdReporter* installed();
    static void install(AdReporter* reporter);

protected:
    ~AdReporter() = default;
};
