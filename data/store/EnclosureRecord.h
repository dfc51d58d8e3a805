#pragma once
// One picture or video of an article in the "enclosures" table: its url, the article's id, the
// kind (1 JPEG image, 2 MP4 video) and its caption. The photo gallery pages through these.
#include <cstdint>

#include "data/store/TableRecord.h"
#include "platform/core/String.h"

class EnclosureRecord : public TableRecord {
public:
    enum Column : int { Url = 0, ArticleId = 1, Kind = 2, Caption = 3 };

    EnclosureRecord() = default;
    EnclosureRecord(const String& url, double articleId, int32_t kind, const String& caption)
        : m_url(url), m_articleId(articleId), m_kind(kind), m_caption(caption) {}
    ~EnclosureRecord() override = default;

    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override;
    void setColumn(int column, const void* value, int length) override;

    const String& url() const { return m_url; }
    double articleId() const { return m_articleId; }
    int32_t kind() const { return m_kind; }
    const String& caption() const { return m_caption; }

private:
    String m_url;
    double m_articleId = 0;
    int32_t m_kind = 0;
    String m_caption;
};
