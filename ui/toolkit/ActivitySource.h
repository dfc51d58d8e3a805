#pragma once
// What the activity indicator asks of the background engine: whether it is working and the
// status text it shows meanwhile. The screens hand the engine in through this.
#include "platform/core/String.h"

class ActivitySource {
public:
    virtual bool isBusy() const = 0;
    virtual String statusText() const = 0;

protected:
    ~ActivitySource() = default;
};
