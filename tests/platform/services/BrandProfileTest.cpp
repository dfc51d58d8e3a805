/*
 * Pins the brand constants, server address, identifiers and markup that the program is built with.
 * The identifier test depends on process-wide state: it changes setting 6 and relies on parentId
 * and clientId not having been called earlier in the same process.
 */
#include "platform/services/BrandProfile.h"

#include "tests/platform/services/ServicesTestFolders.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using servicestest::ScopedVariable;

TEST(BrandProfile, ConstantsOfThisBuild) {
    EXPECT_TRUE(String(appVersion()).equals(u"2.6.0"));
    EXPECT_TRUE(String(appTitle()).equals(u"The Pellagrin"));
    EXPECT_TRUE(String(brandCode()).equals(u".PLGN"));
    EXPECT_TRUE(String(clientIdPrefix()).equals(u"PLGN_c"));
    EXPECT_TRUE(String(mobileSiteUrl()).startsWith(u"http://"));
    EXPECT_TRUE(String(feedbackAddress()).isEmail());
    EXPECT_TRUE(emptyText().isEmpty());
}

TEST(BrandProfile, TheServerAddressIsTheStandInUnlessTheEnvironmentSaysOtherwise) {
    {
        ScopedVariable unset("TOLVANE_SERVER_URL", nullptr);
        EXPECT_EQ(std::strncmp(serverBaseUrl(), "http://", 7), 0);
        EXPECT_NE(serverBaseUrl()[std::strlen(serverBaseUrl()) - 1], '/');
    }
    // The same process has just seen the default, so this also shows that the address was not
    // fixed by the first call.
    ScopedVariable port("TOLVANE_SERVER_URL", "http://127.0.0.1:40123");
    EXPECT_STREQ(serverBaseUrl(), "http://127.0.0.1:40123");
}

TEST(BrandProfile, IdentifiersAreFixedAtFirstUse) {
    settings().setString(6, String(u"7"), nullptr, 0);
    // The value of setting 6 at the first call becomes the suffix, here "7". clientId is first
    // called while the setting is empty, so it keeps the bare prefix even after "9" is stored.
    EXPECT_TRUE(parentId().equals(u"PLGN_p_7"));
    settings().setString(6, String(), nullptr, 0);
    EXPECT_TRUE(clientId().equals(u"PLGN_c"));
    settings().setString(6, String(u"9"), nullptr, 0);
    EXPECT_TRUE(clientId().equals(u"PLGN_c"));
    EXPECT_TRUE(parentId().equals(u"PLGN_p_7"));
    settings().setString(6, String(), nullptr, 0);
}

TEST(BrandProfile, MarkupSnippets) {
    EXPECT_TRUE(headerLogoMarkup().equals(u"<span b=\"293891\"><c><img s=\"/is.png\"/></c></span>"));
    // An empty label still produces the full span and color tags, with nothing between them.
    EXPECT_TRUE(brandLabelMarkup(String()).equals(u"<span b=\"293891\" s=\"g\"><color f=\"ffffff\"></color></span>"));
    EXPECT_TRUE(brandBadgeMarkup(String(u"Menu"))
                    .equals(u"<span b=\"293891\" s=\"g\"><img s=\"/isi.png\"/><color f=\"ffffff\"> Menu</color></span>"));
}

}  // namespace
