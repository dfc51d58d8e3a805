#include "platform/os/ContactChooser.h"

bool ContactChooser::chooseEmailAddress(std::u16string&) { return false; }
