#pragma once
// A folder of a feed directory, and the base of FeedNode: id, parent, names with their tag bits,
// the server's folder attributes, nesting level and order. It is also the directory table's row.
// Lists hold nodes through shared ownership, so a node handed out stays valid after the list
// that held it is cleared or replaced.
#include <cstdint>
#include <memory>

#include "data/store/TableRecord.h"
#include "platform/core/String.h"

class BookmarkNode;
using BookmarkNodePtr = std::shared_ptr<BookmarkNode>;

class BookmarkNode : public TableRecord {
public:
    enum Column : int {
        Id = 0,
        ParentId = 1,
        Kind = 2,
        TypeText = 3,
        Ad = 4,
        Pm = 5,
        Db = 6,
        Level = 7,
        Column8 = 8,
        Order = 9,
        RawName = 10,
        Mark = 11,
        Token = 12,
        FaviconPosition = 13,
        OptionA = 14,
        OptionB = 15,
        IText = 16,
        ErrorText = 17,
        Link = 18,
        Web = 19,
    };

    BookmarkNode() = default;
    BookmarkNode(double id, double parentId, const String& rawName, int level);
    ~BookmarkNode() override = default;
    BookmarkNode(const BookmarkNode&) = default;
    BookmarkNode& operator=(const BookmarkNode&) = default;

    // A copy of the same class.
    virtual BookmarkNodePtr clone() const;

    // Sets the raw and display names and ORs in the tag bits the name carries.
    void parseName(const String& raw);
    // With a true flag every ancestor is marked as well.
    void setMarkUpwards(bool flag);

    const ColumnValue* getColumn(ColumnValue& buffer, int column, bool& ok) const override;
    void setColumn(int column, const void* value, int length) override;

    double id() const { return m_id; }
    double parentId() const { return m_parentId; }
    void setParentId(double id) { m_parentId = id; }
    BookmarkNodePtr parent() const { return m_parent.lock(); }
    void setParent(const BookmarkNodePtr& parent) { m_parent = parent; }
    int8_t kind() const { return m_kind; }
    bool isFeed() const { return m_kind == 1; }
    // The texts of a node in a directory's list are replaced by the reply handlers on a worker
    // while the screens read them on the UI thread: they are read and written under the node
    // texts' lock and handed out as copies.
    String rawName() const { return lockedCopy(m_rawName); }
    String displayName() const { return lockedCopy(m_displayName); }
    void setDisplayName(const String& name) { lockedAssign(m_displayName, name); }
    String typeText() const { return lockedCopy(m_typeText); }
    void setTypeText(const String& text) { lockedAssign(m_typeText, text); }
    String column16Text() const { return lockedCopy(m_iText); }
    virtual void setColumn16Text(const String& text) { lockedAssign(m_iText, text); }
    int32_t ad() const { return m_ad; }
    int32_t pm() const { return m_pm; }
    int32_t db() const { return m_db; }
    void setAttributes(int32_t ad, int32_t pm, int32_t db) {
        m_ad = ad;
        m_pm = pm;
        m_db = db;
    }
    bool isLocal() const { return m_local != 0; }
    void setLocal(bool local) { m_local = local ? 1 : 0; }
    int8_t level() const { return m_level; }
    int16_t column8() const { return m_column8; }
    void setColumn8(int16_t value) { m_column8 = value; }
    bool isPseudoFeed() const { return m_pseudoFeed != 0; }
    void setPseudoFeed(bool flag) { m_pseudoFeed = flag ? 1 : 0; }
    int16_t order() const { return m_order; }
    void setOrder(int16_t order) { m_order = order; }
    int32_t tagBits() const;
    bool mark() const { return m_mark != 0; }

protected:
    BookmarkNode(int8_t kind, double id, double parentId, const String& rawName, int level);

    // A copy of a text field, or a new value for one, taken under the node texts' lock.
    static String lockedCopy(const String& field);
    static void lockedAssign(String& field, const String& value);

private:
    String m_rawName;
    String m_displayName;
    String m_iText;
    String m_typeText;
    int32_t m_ad = -1;
    int32_t m_pm = -1;
    int32_t m_db = -1;
    int8_t m_kind = 0;
    uint8_t m_local = 0;
    double m_id = 0;
    int8_t m_level = 0;
    int16_t m_column8 = 0;
    uint8_t m_pseudoFeed = 0;
    int16_t m_order = 0;
    int32_t m_tagBits = 0;
    double m_parentId = 0;
    // Never keeps a folder alive, and never points at one that has gone.
    std::weak_ptr<BookmarkNode> m_parent;
    uint8_t m_mark = 0;
};
