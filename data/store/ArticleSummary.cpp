/*
 * Builds a headline from a full record, reducing flags to 0 or 1 and turning unread into its
 * opposite: unread 1 gives read 0.
 */
#include "data/store/ArticleSummary.h"

#include "data/store/ArticleRecord.h"

ArticleSummary::ArticleSummary(const ArticleRecord& record)
    : m_id(record.id()),
      m_saved(record.saved() > 0 ? 1 : 0),
      m_read(record.unread() > 0 ? 0 : 1),
      m_seen(record.seen() > 0 ? 1 : 0),
      m_fullStory(record.fullStory() > 0 ? 1 : 0),
      m_date(record.date()),
      m_title(record.title()),
      m_thumbnail(record.thumbnail()),
      m_logo(record.logo()),
      m_link(record.link()) {}
