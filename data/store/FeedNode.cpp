/*
 * Adds a feed's own columns to the record form of BookmarkNode. Columns not handled here go on to
 * the base class, so a new feed column needs a case in both getColumn and setColumn.
 */
#include "data/store/FeedNode.h"

#include <cstring>

#include "data/store/BookmarkTag.h"

FeedNode::FeedNode(double id, double parentId, const String& rawName, int level)
    : BookmarkNode(1, id, parentId, rawName, level), m_token(u"0") {
    // The member defaults are already in place here, so a node tagged TagStock ends with option B
    // at 175 instead of 47.
    if ((tagBits() & TagStock) != 0) {
        m_optionB = StockOptionB;
    }
}

BookmarkNodePtr FeedNode::clone() const {
    // Copying as FeedNode keeps the feed's own fields when the caller holds just a base pointer.
    return std::make_shared<FeedNode>(*this);
}

void FeedNode::setColumn16Text(const String& text) {
    BookmarkNode::setColumn16Text(text);
    m_iText2 = text;
}

const ColumnValue* FeedNode::getColumn(ColumnValue& buffer, int column, bool& ok) const {
    ok = true;
    switch (column) {
    case Token:
        // Text results point into the node's strings, so the node must live and keep that text
        // until the value has been used.
        buffer.text = m_token.text();
        return &buffer;
    case FaviconPosition:
        buffer.int32 = m_faviconPosition;
        return &buffer;
    case OptionA:
        buffer.int32 = m_optionA;
        return &buffer;
    case OptionB:
        buffer.int32 = m_optionB;
        return &buffer;
    case ErrorText:
        buffer.text = m_errorText.text();
        return &buffer;
    case Link:
        buffer.text = m_link.text();
        return &buffer;
    case Web:
        buffer.text = m_web.text();
        return &buffer;
    default:
        return BookmarkNode::getColumn(buffer, column, ok);
    }
}

void FeedNode::setColumn(int column, const void* value, int length) {
    int32_t number = 0;
    switch (column) {
    case Token:
        m_token = static_cast<const char16_t*>(value);
        break;
    case FaviconPosition:
        // The value must supply four readable bytes; length is not checked here.
        std::memcpy(&number, value, sizeof number);
        m_faviconPosition = number;
        break;
    case OptionA:
        std::memcpy(&number, value, sizeof number);
        m_optionA = number;
        break;
    case OptionB:
        std::memcpy(&number, value, sizeof number);
        m_optionB = number;
        break;
    case ErrorText:
        m_errorText = static_cast<const char16_t*>(value);
        break;
    case Link:
        m_link = static_cast<const char16_t*>(value);
        break;
    case Web:
        m_web = static_cast<const char16_t*>(value);
        break;
    case IText:
        // Loading this column overwrites the second text too, so one set through setSecondIText
        // alone does not survive a reload.
        BookmarkNode::setColumn(column, value, length);
        m_iText2 = static_cast<const char16_t*>(value);
        break;
    default:
        BookmarkNode::setColumn(column, value, length);
        break;
    }
}
