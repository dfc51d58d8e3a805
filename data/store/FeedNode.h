/*
 * Holds the feed's state in two groups. Texts are copied out and replaced through the locked
 * helpers, so a caller gets its own String, while the integers are read and written directly
 * without them. The record methods give the table engine access to the same fields by column
 * number.
 */
#pragma once
// A feed of a feed directory: a BookmarkNode with the feed's refresh token, error text, link,
// web address, favicon position and the two option values the user can change.
#include <cstdint>

#include "data/store/BookmarkNode.h"

class FeedNode : public BookmarkNode {
public:
    static constexpr int32_t DefaultOptionA = 0;
    // isCustomised compares against this value, so changing it also changes which existing feeds
    // count as customised.
    static constexpr int32_t DefaultOptionB = 47;
    static constexpr int32_t StockOptionB = 175;

    // Delegating gives an empty node the same starting token, "0", as a named one.
    FeedNode() : FeedNode(0, 0, String(), 0) {}
    FeedNode(double id, double parentId, const String& rawName, int level);
    ~FeedNode() override = default;
    FeedNode(const FeedNode&) = default;
    FeedNode& operator=(const FeedNode&) = default;

    BookmarkNodePtr clone() const override;

    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override;
    void setColumn(int column, const void* value, int length) override;

    // Sets both "i" texts; the local search sets the second alone.
    void setColumn16Text(const String& text) override;
    // Kept apart from the text in the base class, so the two can differ until setColumn16Text or a
    // load of that column makes them equal again.
    String secondIText() const { return lockedCopy(m_iText2); }
    void setSecondIText(const String& text) { lockedAssign(m_iText2, text); }

    String token() const { return lockedCopy(m_token); }
    void setToken(const String& token) { lockedAssign(m_token, token); }
    String errorText() const { return lockedCopy(m_errorText); }
    void setErrorText(const String& text) { lockedAssign(m_errorText, text); }
    String link() const { return lockedCopy(m_link); }
    void setLink(const String& text) { lockedAssign(m_link, text); }
    String web() const { return lockedCopy(m_web); }
    void setWeb(const String& text) { lockedAssign(m_web, text); }
    int32_t faviconPosition() const { return m_faviconPosition; }
    void setFaviconPosition(int32_t position) { m_faviconPosition = position; }
    int32_t optionA() const { return m_optionA; }
    void setOptionA(int32_t value) { m_optionA = value; }
    int32_t optionB() const { return m_optionB; }
    void setOptionB(int32_t value) { m_optionB = value; }
    // Options 0 and 47 give false. A node that starts with StockOptionB gives true before any
    // change by the user, since 175 differs from 47.
    bool isCustomised() const { return m_optionA != DefaultOptionA || m_optionB != DefaultOptionB; }

private:
    String m_token;
    String m_iText2;
    String m_errorText;
    String m_link;
    String m_web;
    // Stays -1 until a position is set or loaded.
    int32_t m_faviconPosition = -1;
    int32_t m_optionA = DefaultOptionA;
    int32_t m_optionB = DefaultOptionB;
};
