/*
 * Walks the reply one start tag at a time: two outer elements, then the ads, then each ad's
 * children, whose texts and attributes go into the shared list under fixed keys. Each branch
 * consumes its whole element, so the next search begins at a sibling.
 */
#include "data/protocol/AdsReplyParser.h"

#include "data/protocol/FeedReplyParser.h"

void AdsReplyParser::readReply() {
    // The root and the "ads" element; their names are not tested.
    if (!FeedReplyParser::nextStartTag(*this) || !FeedReplyParser::nextStartTag(*this)) {
        return;
    }
    while (FeedReplyParser::nextStartTag(*this)) {
        if (getName().equals(u"ad")) {
            onAd();
        } else {
            // Unknown elements are passed over with their contents, so a nested tag is not taken
            // for one of this level.
            FeedReplyParser::skipElement(*this);
        }
    }
}

void AdsReplyParser::onAd() {
    m_values.put(0, getAttributeValue(String(u"end")));
    while (FeedReplyParser::nextStartTag(*this)) {
        const String name = getName();
        if (name.equals(u"img")) {
            m_values.put(1, getAttributeValue(String(u"src")));
            FeedReplyParser::skipElement(*this);
        } else if (name.equals(u"link")) {
            // The attribute has to be read first, as reading the text moves the parser past the
            // start tag.
            m_values.put(6, getAttributeValue(String(u"t")));
            m_values.put(7, FeedReplyParser::readDecodedText(*this));
        } else if (name.equals(u"text")) {
            m_values.put(2, FeedReplyParser::readDecodedText(*this));
        } else if (name.equals(u"alttext")) {
            m_values.put(3, FeedReplyParser::readDecodedText(*this));
        } else if (name.equals(u"audit")) {
            m_values.put(4, FeedReplyParser::readDecodedText(*this));
        } else if (name.equals(u"report")) {
            m_values.put(5, FeedReplyParser::readDecodedText(*this));
        } else {
            FeedReplyParser::skipElement(*this);
        }
    }
}
