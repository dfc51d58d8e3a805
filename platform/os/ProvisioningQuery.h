#pragma once
// The phone's configuration-XML processor, asked in query mode for provisioned settings (a data
// connection's user name, for instance). A desktop keeps no provisioning documents: every query
// reports not available.
#include <string>

class ProvisioningQuery {
public:
    // Processes the document in query mode; on success result holds the answered document.
    static bool query(const std::u16string& document, std::u16string* result);
};
