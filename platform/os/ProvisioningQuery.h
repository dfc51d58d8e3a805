#pragma once
// The phone's configuration-XML processor, asked in query mode for provisioned settings (a data
// connection's user name, for instance). A desktop keeps no provisioning documents: the Linux
// layer's own operations report every query not available; a stand-in processor (a test's) can
// take their place.
#include <string>

class ProvisioningQuery {
public:
    // The processor's operations, with the meaning of the call below.
    class Operations {
    public:
        virtual ~Operations() = default;
        virtual bool query(const std::u16string& document, std::u16string* result) = 0;
    };

    // Makes operations the processor until the next call; nullptr puts back the Linux layer's.
    // The caller keeps them alive while they are in use.
    static void use(Operations* operations);

    // Processes the document in query mode; on success result holds the answered document, on
    // failure it is empty.
    static bool query(const std::u16string& document, std::u16string* result);
};
