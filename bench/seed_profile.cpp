// Writes a registered account into the profile named by XDG_CONFIG_HOME, so the whole-program
// benchmark starts the reader straight into its first refresh instead of the account set-up.
//   seed_profile USER PASSWORD MAX_ARTICLES ITEMS_PER_FEED
#include <cstdio>
#include <cstdlib>

#include "platform/core/Utf8.h"
#include "platform/services/SettingsStore.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s USER PASSWORD MAX_ARTICLES ITEMS_PER_FEED\n", argv[0]);
        return 2;
    }
    settings().load();
    settings().setString(0, fromUtf8(argv[1]), u"10", 0);
    settings().setString(1, fromUtf8(argv[2]), u"20", 0);
    settings().setInt(34, std::atoi(argv[3]), u"360", 1);
    settings().setInt(28, std::atoi(argv[4]), u"270", 1);
    settings().save();
    return 0;
}
