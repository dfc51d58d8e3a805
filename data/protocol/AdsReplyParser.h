#pragma once
// Reads the ad server's reply (root, "ads", then "ad" elements) into one list of values keyed
// by small integers. All ads write into the same list, so the last ad's value of a key stays.
#include "data/protocol/ProtocolEngine.h"
#include "platform/core/XmlParser.h"

class AdsReplyParser : public XmlParser {
public:
    explicit AdsReplyParser(InputStream* stream) : XmlParser(stream, 8192) {}

    void readReply();
    const ParamList& values() const { return m_values; }

private:
    void onAd();

    ParamList m_values;
};
