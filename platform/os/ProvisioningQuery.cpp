#include "platform/os/ProvisioningQuery.h"

bool ProvisioningQuery::query(const std::u16string&, std::u16string* result) {
    result->clear();
    return false;
}
