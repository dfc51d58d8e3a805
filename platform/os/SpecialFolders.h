#pragma once
// The folders the phone's shell would name: the application data folder and the documents folder
// of a storage card. A storage card here is a folder under a configured root (TOLVANE_CARD_ROOT,
// default /media/<user>), one sub-folder per card, named as the card setting names it.
#include <string>

class SpecialFolders {
public:
    // $XDG_DATA_HOME (default ~/.local/share), created when missing; empty when it cannot be.
    static std::string applicationData();

    // The folder under which a card's files go: root + "/" + card. The folder itself is never
    // created (a card that is not inserted stays missing); a card name that is not a plain
    // folder name (empty, ".", "..", or holding "/") gives an empty text.
    static std::string storageCardFolder(const std::string& cardName);

    static std::string storageCardRoot();
};
