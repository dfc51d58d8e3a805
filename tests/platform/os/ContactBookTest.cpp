// The contacts folder: the e-mail addresses of its vCards, with folded lines, several addresses
// per card and cards in address-book sub-folders, and no address at all without a folder.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "OsTestFolders.h"
#include "platform/os/ContactBook.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

Pairs pairs(const std::vector<ContactBook::Address>& addresses) {
    Pairs out;
    for (const auto& a : addresses) out.emplace_back(a.name, a.email);
    return out;
}

TEST(ContactBook, ReadsEveryAddressOfEveryCardInTheFolderAndItsAddressBooks) {
    ostest::ScopedVariable folder("TOLVANE_CONTACTS_DIR", TOLVANE_FIXTURES "/contacts");
    EXPECT_EQ(pairs(ContactBook::emailAddresses()), (Pairs{
                                                        {"Ann Reader", "ann.reader@home.example"},
                                                        {"Ann Reader", "ann@example.org"},
                                                        {"Bob Quay", "bob@quay.example"},
                                                        {"Cleo, the Pilot", "cleo@harbour.example"},
                                                    }));
}

TEST(ContactBook, WithoutAFolderOrACardThereIsNoAddress) {
    ostest::ScopedVariable named("TOLVANE_CONTACTS_DIR", nullptr);
    const auto data = ostest::freshFolder("contacts-data");
    ostest::ScopedVariable home("XDG_DATA_HOME", data.c_str());
    EXPECT_EQ(ContactBook::folder(), data.string() + "/contacts");
    EXPECT_TRUE(ContactBook::emailAddresses().empty());
    EXPECT_TRUE(ContactBook::parse("EMAIL:loose@example.org\nBEGIN:VCARD\nFN:Cut short\nEMAIL:x@example.org\n").empty());
}

}  // namespace
