#pragma once
// Thumbnails, ad images, article images and feed icons ("/image?"). The reply's "image" element
// carries the picture in base64, which is stored in the file cache of the request's kind; a
// "(404)" refusal stores an empty entry so the picture counts as unavailable.
#include "data/protocol/ServerRequest.h"

class ImageRequest : public ServerRequest {
public:
    ImageRequest(ProtocolEngine* engine, int kind, int size, double id);

    // Adds the address, the square size and the image type, then sends.
    int send() override;
    const char16_t* servicePath() const override { return u"/image?"; }
    // Image requests keep their refusals from the listeners.
    void onError(const String& text) override;
    void onImage(const uint8_t* bytes, int length) override;

    void setUrl(const String& url) { m_url = url; }
    int size() const { return m_size; }
    double id() const { return m_id; }

private:
    int m_size;
    double m_id;
    String m_url;
};
