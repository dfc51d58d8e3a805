#pragma once
// The user's contacts as a desktop keeps them: vCard files (.vcf) in a contacts folder, a vdir
// whose address books may also be sub-folders of it. The folder is $TOLVANE_CONTACTS_DIR when
// set, else $XDG_DATA_HOME/contacts. Only what the e-mail form needs is read: each card's name
// and its e-mail addresses. Texts are UTF-8.
#include <string>
#include <vector>

class ContactBook {
public:
    struct Address {
        std::string name;   // the card's formatted name, empty when it has none
        std::string email;
    };

    // Every e-mail address of every card, one entry per address, by name then address; empty
    // when there is no folder or no card with an address. Unreadable files are left out.
    static std::vector<Address> emailAddresses();
    // The same for one folder.
    static std::vector<Address> emailAddressesIn(const std::string& folder);
    // The addresses of the cards in one file's text (folded lines unfolded, CRLF or LF).
    static std::vector<Address> parse(const std::string& text);

    static std::string folder();
};
