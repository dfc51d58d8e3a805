// The identifier of the handset families that keep it in their provisioned data connection: the
// library's code over a stand-in configuration processor.
#include "phonid/Phonid.h"
#include "tests/phonid/PhonidLibrary.h"
#include "tests/phonid/StandInLayers.h"

#include <gtest/gtest.h>

namespace {

using phonidtest::Buffer;
using phonidtest::StandInProvisioning;

// Compared character for character with what the library sends, so a change in its query's spacing
// or attribute order fails the test.
const std::u16string UserNameQuery =
    u"<wap-provisioningdoc><characteristic type=\"CM_PPPEntries\"><characteristic type=\"Power Vision\">"
    u"<parm-query name=\"UserName\" /></characteristic></characteristic></wap-provisioningdoc>";

// Wraps one parm element in the same two nested characteristics that the query names.
std::u16string answered(const std::u16string& parm) {
    return u"<wap-provisioningdoc><characteristic type=\"CM_PPPEntries\"><characteristic type=\"Power Vision\">" +
           parm + u"</characteristic></characteristic></wap-provisioningdoc>";
}

// Discovery picks its source from the OEM text, so the fixture sets one that leads to the
// provisioning query.
class ProvisioningNaiTest : public phonidtest::PhonidTest {
protected:
    ProvisioningNaiTest() : m_treo("PHONID_OEM_TEXT", "Palm Treo 700p") {}

    std::u16string discover() {
        InitializeNAI();
        Buffer nai;
        EXPECT_EQ(GetNAI(nai.units, 256), 0);
        return nai.text();
    }

    testsupport::ScopedVariable m_treo;
};

TEST_F(ProvisioningNaiTest, TheProvisionedUserNameBecomesTheIdentifier) {
    StandInProvisioning processor;
    processor.answer = answered(u"<parm name=\"UserName\" value=\"user@pcs.example\"/>");
    EXPECT_EQ(discover(), u"user@pcs.example");
    // One element in the list also shows that a discovery asks just once.
    EXPECT_EQ(processor.asked(), std::vector<std::u16string>{UserNameQuery});
}

TEST_F(ProvisioningNaiTest, AFailedOrEmptyAnswerLeavesTheIdentifierEmpty) {
    struct Case {
        const char* what;
        std::optional<std::u16string> answer;
    };
    const Case cases[] = {
        {"the processor fails", std::nullopt},
        {"no value in the answer", answered(u"<parm-query name=\"UserName\" />")},
        {"an empty value", answered(u"<parm name=\"UserName\" value=\"\"/>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A discovery that finds nothing keeps nothing of the one before it.
        StandInProvisioning processor;
        processor.answer = answered(u"<parm name=\"UserName\" value=\"earlier@pcs.example\"/>");
        ASSERT_EQ(discover(), u"earlier@pcs.example");
        // The same processor stays in place and only its answer changes, so the second discovery
        // starts with the earlier identifier still held.
        processor.answer = c.answer;
        EXPECT_EQ(discover(), u"");
    }
}

TEST_F(ProvisioningNaiTest, TheHandsetRegistryIdentifierLeavesTheProcessorAlone) {
    // Stored before discovery, since the registry value takes precedence over the processor's
    // different answer.
    phonidtest::storeHandsetValue(u"NAI_Slot1", u"user@registry.example");
    StandInProvisioning processor;
    processor.answer = answered(u"<parm name=\"UserName\" value=\"user@pcs.example\"/>");
    EXPECT_EQ(discover(), u"user@registry.example");
    EXPECT_TRUE(processor.asked().empty());
}

}  // namespace
