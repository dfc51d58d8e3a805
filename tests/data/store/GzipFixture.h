#pragma once
// Compressed bodies for the article and ad tests: gzip bytes as the server sends them, and
// their base64 text as it arrives inside a reply.
#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Base64.h"

namespace storetest {

inline std::vector<std::uint8_t> gzipBytes(const std::string& text) {
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    std::vector<std::uint8_t> out(deflateBound(&stream, text.size()) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
        throw std::runtime_error("deflate");
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

inline std::string base64Text(const std::vector<std::uint8_t>& bytes) {
    std::string text(base64EncodedLength(static_cast<int>(bytes.size())), '\0');
    base64Encode(bytes.data(), static_cast<int>(bytes.size()), text.data());
    return text;
}

}  // namespace storetest
