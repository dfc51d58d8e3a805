#include "phonid/PhonidState.h"

#include <dlfcn.h>

PhonidState::PhonidState() {
    // The library's own instance, the telephony interface's application instance on the phone.
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&PhonidState::instance), &info) != 0) {
        moduleHandle = info.dli_fbase;
    }
}

PhonidState& PhonidState::instance() {
    // Never destroyed: the radio's thread may still deliver an answer while the process exits.
    static PhonidState* state = new PhonidState;
    return *state;
}

void PhonidState::clearNai() {
    for (char16_t& unit : nai) {
        unit = 0;
    }
}

int PhonidState::naiLength() const {
    int length = 0;
    while (length < NaiCharacters && nai[length] != 0) {
        ++length;
    }
    return length;
}
