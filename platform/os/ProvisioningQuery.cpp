/*
 * Passes each query to whichever processor is installed and makes sure that a failed one leaves
 * the result empty.
 */
#include "platform/os/ProvisioningQuery.h"

#include "platform/os/ReplaceableLayer.h"

namespace {

class NoProvisioning : public ProvisioningQuery::Operations {
public:
    bool query(const std::u16string&, std::u16string*) override { return false; }
};

ReplaceableLayer<ProvisioningQuery::Operations>& layer() {
    static auto* layer = new ReplaceableLayer<ProvisioningQuery::Operations>(new NoProvisioning);
    return *layer;
}

}  // namespace

void ProvisioningQuery::use(Operations* operations) { layer().use(operations); }

bool ProvisioningQuery::query(const std::u16string& document, std::u16string* result) {
    result->clear();
    if (!layer().operations().query(document, result)) {
        // A processor may have written part of an answer before failing, so the result is cleared
        // again.
        result->clear();
        return false;
    }
    return true;
}
