#pragma once
// The five navigation keys of the device, handed with every key to the screens so that they
// never hard-code the keypad's layout.
#include <cstdint>

struct KeyMap {
    int32_t up = 38;
    int32_t down = 40;
    int32_t left = 37;
    int32_t right = 39;
    int32_t action = 13;
};
