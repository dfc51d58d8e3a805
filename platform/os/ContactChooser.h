#pragma once
// The phone's contact chooser, asked for one contact's e-mail address. A desktop has no contact
// store to choose from, so the chooser always reports that no contact was chosen.
#include <string>

class ContactChooser {
public:
    // The chosen contact's e-mail address in address; false when no contact was chosen (here:
    // always), and address is left as it was.
    static bool chooseEmailAddress(std::u16string& address);
};
