#pragma once
// One typed setting of the SettingsStore: its registry value name, whether it travels to the server
// in the settings text, and its value.
#include "platform/core/String.h"

#include <cstdint>

struct SettingEntry {
    enum Type : int32_t { Bool = 1, Text = 2, Int = 3 };

    int32_t type = Bool;
    const char16_t* key = nullptr;  // a constant text that lives for the whole run
    uint8_t sync = 0;               // 1: part of the settings text
    bool boolValue = false;
    int32_t intValue = 0;
    String stringValue;
};
