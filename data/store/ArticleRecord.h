#pragma once
// One row of the "articles" table: identity, feed and folder, the read, seen, saved and
// full-story flags, date, texts, the possibly compressed body and the place in the server's
// list. The reply handlers fill it, the article store writes it and the article screen reads it.
#include <cstdint>
#include <memory>

#include "data/store/RecordBody.h"
#include "data/store/TableRecord.h"
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"

class ArticleRecord : public TableRecord {
public:
    enum Column : int {
        Id = 0,
        FeedId = 1,
        FolderId = 2,
        Slot = 3,
        Unread = 4,
        Seen = 5,
        Saved = 6,
        FullStory = 7,
        Relevance = 8,
        Date = 9,
        Link = 10,
        Author = 11,
        Thumbnail = 12,
        Unused13 = 13,
        Unused14 = 14,
        Compressed = 15,
        Title = 16,
        Logo = 17,
        Body = 18,
        Position = 19,
    };

    ArticleRecord() = default;
    ~ArticleRecord() override = default;
    ArticleRecord(const ArticleRecord&) = default;
    ArticleRecord& operator=(const ArticleRecord&) = default;

    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override;
    void setColumn(int column, const void* value, int length) override;

    // With the compressed flag already set the bytes are base64 text and are decoded; otherwise
    // they are copied. Callers set the flag first.
    void setBody(const char* bytes, int length);
    void setPosition(int32_t position) { m_position = position; }
    // The body as text, owned by the caller; none for a compressed record without a body.
    std::unique_ptr<StringBuffer> bodyText() const { return m_body.text(m_compressed); }

    double id() const { return m_id; }
    double feedId() const { return m_feedId; }
    double folderId() const { return m_folderId; }
    int32_t slot() const { return m_slot; }
    int8_t unread() const { return m_unread; }
    int8_t seen() const { return m_seen; }
    int8_t saved() const { return m_saved; }
    int8_t fullStory() const { return m_fullStory; }
    int16_t relevance() const { return m_relevance; }
    int32_t date() const { return m_date; }
    const String& link() const { return m_link; }
    const String& author() const { return m_author; }
    const String& thumbnail() const { return m_thumbnail; }
    bool compressed() const { return m_compressed; }
    const String& title() const { return m_title; }
    const String& logo() const { return m_logo; }
    const RecordBody& body() const { return m_body; }
    int32_t position() const { return m_position; }

    void setId(double id) { m_id = id; }
    void setFeedId(double id) { m_feedId = id; }
    void setFolderId(double id) { m_folderId = id; }
    void setSlot(int32_t slot) { m_slot = slot; }
    void setUnread(int8_t flag) { m_unread = flag; }
    void setSeen(int8_t flag) { m_seen = flag; }
    void setSaved(int8_t flag) { m_saved = flag; }
    void setFullStory(int8_t state) { m_fullStory = state; }
    void setRelevance(int16_t relevance) { m_relevance = relevance; }
    void setDate(int32_t date) { m_date = date; }
    void setLink(const String& text) { m_link = text; }
    void setAuthor(const String& text) { m_author = text; }
    void setThumbnail(const String& text) { m_thumbnail = text; }
    void setCompressed(bool compressed) { m_compressed = compressed; }
    void setTitle(const String& text) { m_title = text; }
    void setLogo(const String& text) { m_logo = text; }

private:
    double m_id = 0;
    double m_feedId = 0;
    double m_folderId = 0;
    int32_t m_slot = 0;
    int8_t m_unread = 1;
    int8_t m_seen = 0;
    int8_t m_saved = 0;
    int8_t m_fullStory = 0;
    int16_t m_relevance = 0;
    int32_t m_date = 0;
    String m_link;
    String m_author;
    String m_thumbnail;
    String m_unused13;
    int32_t m_unused14 = 0;
    bool m_compressed = false;
    String m_title;
    String m_logo;
    RecordBody m_body;
    int32_t m_position = 0;
};
