/*
 * Builds the whole account creation form in the constructor, so the inherited send needs no
 * further input. Phone number and zip are added only when known.
 */
#include "data/protocol/NewUserRequest.h"

#include "data/protocol/CredentialCipher.h"
#include "platform/services/BrandProfile.h"
#include "platform/services/DeviceServices.h"
#include "platform/services/SettingsStore.h"

NewUserRequest::NewUserRequest(ProtocolEngine* engine, const String& secret) : ServerRequest(engine, 58) {
    SettingsStore& store = settings();
    form().add(u"client", String(brandCode()), true);
    form().addNumber(u"gmt", store.getInt(5));
    StringBuffer encoded;
    // The secret is URL-encoded before encryption, so the server gets the encoded form after
    // decrypting. A null result still adds "hash", with empty text.
    encoded.appendUrlEncoded(secret);
    char encrypted[512];
    const char* hash = encryptForServer(encoded.toString(), encrypted, sizeof encrypted);
    form().add(u"hash", hash != nullptr ? String(hash) : String(), true);
    if (String cell = phoneNumber(); !cell.isEmpty()) {
        form().add(u"cell", cell, true);
    }
    if (String zip = store.getString(3); !zip.isEmpty()) {
        form().add(u"zip", zip, true);
    }
    form().add(u"parent", parentId(), true);
}
