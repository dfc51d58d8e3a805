/*
 * Implements the nodes of a feed directory and their exchange with table rows. A raw name, whether
 * from a constructor or from the RawName column, goes through parseName, which derives the display
 * name and the tag bits. getColumn and setColumn move single fields to and from a row by column
 * number. Texts and tag bits share one process-wide mutex that is not recursive, so code holding
 * it must not call tagBits, lockedCopy or lockedAssign.
 */
#include "data/store/BookmarkNode.h"

#include <cstring>
#include <mutex>

#include "data/store/BookmarkTag.h"

namespace {

struct TagWord {
    const char16_t* word;
    int32_t bits;
};

constexpr TagWord tagWords[] = {
    {u"keyword", TagKeyword},   {u"feed", TagFeed},       {u"stock", TagStock},
    {u"readonly", TagReadOnly}, {u"photo", TagPhoto},     {u"symbol_first", TagSymbolFirst},
    {u"market", TagMarket},     {u"currency", TagCurrency}, {u"schedule", TagSchedule},
    {u"video", TagVideo},       {u"store", TagStore},
};

constexpr int myFeedsString = 2338;
constexpr int myKeywordsString = 2426;

// Copies the bytes instead of casting the pointer, so value needs no alignment, but four bytes
// must be readable.
int32_t int32From(const void* value) {
    int32_t number;
    std::memcpy(&number, value, sizeof number);
    return number;
}

double doubleFrom(const void* value) {
    double number;
    std::memcpy(&number, value, sizeof number);
    return number;
}

// One lock for the texts of every node: held only for a copy or an assignment, never while
// another lock is taken. Never destroyed, as worker threads may still copy at exit.
std::mutex& nodeTextLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}

}  // namespace

String BookmarkNode::lockedCopy(const String& field) {
    // The returned copy is built before hold is destroyed, so it is complete when the lock is
    // released.
    std::lock_guard<std::mutex> hold(nodeTextLock());
    return field;
}

void BookmarkNode::lockedAssign(String& field, const String& value) {
    // Declared outside the inner block so that the old text is destroyed only after the mutex is
    // released.
    String previous;
    {
        std::lock_guard<std::mutex> hold(nodeTextLock());
        previous = field;
        field = value;
    }
}

int32_t BookmarkNode::tagBits() const {
    std::lock_guard<std::mutex> hold(nodeTextLock());
    return m_tagBits;
}

BookmarkNode::BookmarkNode(double id, double parentId, const String& rawName, int level)
    : BookmarkNode(0, id, parentId, rawName, level) {}

BookmarkNode::BookmarkNode(int8_t kind, double id, double parentId, const String& rawName, int level)
    : m_kind(kind), m_id(id), m_level(static_cast<int8_t>(level)), m_parentId(parentId) {
    // The field defaults already apply here, so the bits start at 0 and come from rawName alone.
    parseName(rawName);
}

// Builds a plain BookmarkNode, so a derived class has to override this to keep its own fields. The
// copy points at the same parent.
BookmarkNodePtr BookmarkNode::clone() const {
    return std::make_shared<BookmarkNode>(*this);
}

// Each step trims what the one before left: "02. _Sport[photo]" loses its first four characters,
// then the underscore, then the bracket, which sets TagPhoto, and "Sport" remains.
void BookmarkNode::parseName(const String& raw) {
    int32_t bits = tagBits();
    String display = raw;
    if (raw.length() > 4 && display.charAt(0) >= u'0' && display.charAt(0) <= u'9' && display.charAt(2) == u'.') {
        display = display.substringFrom(4);
    }
    if (raw.length() > 1 && display.charAt(0) == u'_' && display.length() > 0) {
        display = display.substringFrom(1);
    }
    int bracket = display.indexOf(u'[');
    // Words are matched as substrings from the bracket on, so "[stockmarket]" sets both TagStock
    // and TagMarket. A bracket with no known word stays in the name while the node has no bits.
    if (bracket >= 0) {
        for (const TagWord& tag : tagWords) {
            if (display.indexOf(tag.word, bracket, false) >= 0) {
                bits |= tag.bits;
            }
        }
        if (bits != 0) {
            display = display.left(bracket);
        }
    }
    if (!raw.isEmpty() && raw.charAt(0) == u'T') {
        if (raw.equals(u"TAG_OTHER")) {
            display = String(myFeedsString, true);
            bits |= TagFeed;
        } else if (raw.equals(u"TAG_KEYWORD")) {
            display = String(myKeywordsString, true);
            bits |= TagKeyword;
        }
    }
    // The three change together, so a reader never sees a new raw name with an old display name.
    String previousRaw;
    String previousDisplay;
    std::lock_guard<std::mutex> hold(nodeTextLock());
    previousRaw = m_rawName;
    previousDisplay = m_displayName;
    m_rawName = raw;
    m_displayName = display;
    m_tagBits = bits;
}

void BookmarkNode::setMarkUpwards(bool flag) {
    m_mark = flag ? 1 : 0;
    // Clearing stops at this node: ancestors keep marks that other descendants may have caused.
    if (!flag) {
        return;
    }
    // Bounded so that a parent loop in a damaged directory cannot hold the thread.
    BookmarkNodePtr ancestor = parent();
    for (int depth = 0; ancestor != nullptr && depth < 256; ++depth) {
        ancestor->m_mark = 1;
        ancestor = ancestor->parent();
    }
}

// A text column yields a pointer into the node's own string, usable only while the node lives and
// that text is not replaced. Columns this class does not hold, such as Token, set ok to false and
// give zero.
const ColumnValue* BookmarkNode::getColumn(ColumnValue& buffer, int column, bool& ok) const {
    ok = true;
    switch (column) {
    case Id:
        buffer.real = m_id;
        break;
    case ParentId:
        buffer.real = m_parentId;
        break;
    case Kind:
        buffer.int8 = m_kind;
        break;
    case TypeText:
        buffer.text = m_typeText.text();
        break;
    case Ad:
        buffer.int32 = m_ad;
        break;
    case Pm:
        buffer.int32 = m_pm;
        break;
    case Db:
        buffer.int32 = m_db;
        break;
    case Level:
        buffer.int8 = m_level;
        break;
    case Column8:
        buffer.int16 = m_column8;
        break;
    case Order:
        buffer.int16 = m_order;
        break;
    case RawName:
        buffer.text = m_rawName.text();
        break;
    case Mark:
        buffer.boolean = m_mark;
        break;
    case IText:
        buffer.text = m_iText.text();
        break;
    default:
        ok = false;
        buffer.int64 = 0;
        break;
    }
    return &buffer;
}

// Narrow integers such as Level and Order arrive as four-byte values and are cut down here, while
// Mark is read as one byte. The length is ignored, so texts must be zero-terminated.
void BookmarkNode::setColumn(int column, const void* value, int) {
    switch (column) {
    case Id:
        m_id = doubleFrom(value);
        break;
    case ParentId:
        m_parentId = doubleFrom(value);
        break;
    case Kind:
        m_kind = static_cast<int8_t>(int32From(value));
        break;
    case TypeText:
        m_typeText = static_cast<const char16_t*>(value);
        break;
    case Ad:
        m_ad = int32From(value);
        break;
    case Pm:
        m_pm = int32From(value);
        break;
    case Db:
        m_db = int32From(value);
        break;
    case Level:
        m_level = static_cast<int8_t>(int32From(value));
        break;
    case Column8:
        m_column8 = static_cast<int16_t>(int32From(value));
        break;
    case Order:
        m_order = static_cast<int16_t>(int32From(value));
        break;
    case RawName:
        parseName(String(static_cast<const char16_t*>(value)));
        break;
    case Mark:
        m_mark = *static_cast<const uint8_t*>(value) != 0 ? 1 : 0;
        break;
    case IText:
        m_iText = static_cast<const char16_t*>(value);
        break;
    default:
        break;
    }
}
