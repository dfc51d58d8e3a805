/*
 * Builds folder paths from the environment and the user database, creating only the data folder
 * and giving empty text for a failure there or a bad card name.
 */
#include "platform/os/SpecialFolders.h"

#include "platform/os/XdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

std::string SpecialFolders::applicationData() {
    std::string folder = XdgFolders::dataHome();
    return XdgFolders::createFolders(folder, 0700) ? folder : std::string();
}

std::string SpecialFolders::storageCardRoot() {
    const char* root = std::getenv("TOLVANE_CARD_ROOT");
    // A relative root is ignored, so the result does not depend on the working directory.
    if (root != nullptr && root[0] == '/') {
        return root;
    }
    struct passwd entry;
    struct passwd* found = nullptr;
    char buffer[4096];
    std::string user = "user";
    if (getpwuid_r(geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_name != nullptr) {
        // pw_name points into buffer, so it is copied here; without an account entry the root
        // becomes /media/user.
        user = found->pw_name;
    }
    return "/media/" + user;
}

std::string SpecialFolders::storageCardFolder(const std::string& cardName) {
    // The setting names a card, not a path: nothing in it may step out of the card root.
    if (cardName.empty() || cardName == "." || cardName == ".." || cardName.find('/') != std::string::npos ||
        cardName.find('\0') != std::string::npos) {
        return std::string();
    }
    return storageCardRoot() + "/" + cardName;
}
