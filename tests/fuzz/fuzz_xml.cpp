// Pulls every event out of arbitrary bytes, with a read buffer size the input picks, reading
// names, attributes and texts as the reply parsers do. Errors are exceptions; nothing else may go
// wrong.
#include <cstddef>
#include <cstdint>

#include "platform/core/ByteArrayInputStream.h"
#include "platform/core/ByteBuffer.h"
#include "platform/core/Exception.h"
#include "platform/core/XmlParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    const int readSize = size > 0 ? 1 + data[0] % 64 : -1;
    ByteArrayInputStream source(data, int(size));
    try {
        XmlParser parser(&source, readSize);
        for (int guard = 0; guard < 1000000; ++guard) {
            const int event = parser.next();
            if (event == XmlParser::END_DOCUMENT) {
                break;
            }
            if (event == XmlParser::START_TAG) {
                parser.getName();
                for (int i = 0; i <= parser.attributeCount(); ++i) {
                    parser.getAttributeValue(parser.getAttributeName(i));
                }
                if (parser.attributeCount() == 1) {
                    ByteBuffer buffer(16);
                    parser.readContent(buffer);
                }
            } else if (event == XmlParser::TEXT) {
                parser.makeString(0);
            }
        }
    } catch (const Exception&) {
    }
    return 0;
}
