/*
 * Lets one set insertion both record an address and size and choose between posting a download and
 * loading the picture again if it is still missing.
 */
#include "ui/screens/PictureRequests.h"

#include "ui/toolkit/ImageHolder.h"
#include "ui/toolkit/ImageRecord.h"

void PictureRequests::ask(const ImageHolder& image, const String& address, int32_t size) {
    if (m_asked.emplace(std::u16string(address.text(), static_cast<size_t>(address.length())), size).second) {
        image.requestDownloadAltIfAllowed(0);
        return;
    }
    if (image.isLoaded()) return;
    if (auto* record = dynamic_cast<ImageRecord*>(image.image())) record->load();
}
