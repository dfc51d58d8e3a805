#pragma once
// One advertisement of the "ads" table as the ads reply delivers it: id and provider, the stale
// mark of a provider's refresh, letter bits, texts and links, end time and the possibly
// compressed body. The record also carries the table's row id (column -1).
#include <cstdint>
#include <memory>

#include "data/store/RecordBody.h"
#include "data/store/TableRecord.h"
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"

class AdRecord : public TableRecord {
public:
    enum Column : int {
        RowId = -1,
        Id = 0,
        Provider = 1,
        Stale = 2,
        Letters = 3,
        Mma = 4,
        Image = 5,
        Text = 6,
        WebLink = 7,
        PhoneLink = 8,
        EmailLink = 9,
        End = 10,
        N = 11,
        Keyword = 12,
        Compressed = 13,
        Body = 14,
    };
    static constexpr int8_t AllLetters = 15;

    AdRecord() = default;
    ~AdRecord() override = default;
    AdRecord(const AdRecord&) = default;
    AdRecord& operator=(const AdRecord&) = default;

    // The bits of an "l" attribute: f 0x1, a 0x2, d 0x4, s 0x8, other letters ignored; an empty
    // attribute means all four.
    static int8_t letterBits(const String& attribute);
    // An "end" attribute in milliseconds as whole seconds, the fraction dropped.
    static int32_t endSeconds(double milliseconds);

    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override;
    void setColumn(int column, const void* value, int length) override;

    // As for articles: with the compressed flag set first the bytes are base64 text.
    void setBody(const char* bytes, int length);
    void setText12(const String& text) { m_keyword = text; }
    std::unique_ptr<StringBuffer> bodyText() const { return m_body.text(m_compressed); }

    int32_t rowId() const { return m_rowId; }
    double id() const { return m_id; }
    void setId(double id) { m_id = id; }
    int32_t provider() const { return m_provider; }
    void setProvider(int32_t provider) { m_provider = provider; }
    bool stale() const { return m_stale; }
    void setStale(bool stale) { m_stale = stale; }
    int8_t letters() const { return m_letters; }
    void setLetters(int8_t letters) { m_letters = letters; }
    const String& mma() const { return m_mma; }
    void setMma(const String& text) { m_mma = text; }
    const String& image() const { return m_image; }
    void setImage(const String& text) { m_image = text; }
    const String& text() const { return m_text; }
    void setText(const String& text) { m_text = text; }
    const String& webLink() const { return m_webLink; }
    void setWebLink(const String& text) { m_webLink = text; }
    const String& phoneLink() const { return m_phoneLink; }
    void setPhoneLink(const String& text) { m_phoneLink = text; }
    bool emailLink() const { return m_emailLink; }
    void setEmailLink(bool flag) { m_emailLink = flag; }
    int32_t end() const { return m_end; }
    void setEnd(int32_t seconds) { m_end = seconds; }
    int32_t n() const { return m_n; }
    void setN(int32_t n) { m_n = n; }
    const String& text12() const { return m_keyword; }
    bool compressed() const { return m_compressed; }
    void setCompressed(bool compressed) { m_compressed = compressed; }
    const RecordBody& body() const { return m_body; }

private:
    int32_t m_rowId = 0;
    double m_id = 0;
    int32_t m_provider = 0;
    bool m_stale = false;
    int8_t m_letters = 0;
    String m_mma;
    String m_image;
    String m_text;
    String m_webLink;
    String m_phoneLink;
    bool m_emailLink = false;
    int32_t m_end = 0;
    int32_t m_n = 0;
    bool m_compressed = false;
    RecordBody m_body;
    String m_keyword;
};
