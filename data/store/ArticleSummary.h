#pragma once
// The headline of one article as the lists show it: id, the saved, read, seen and full-story
// flags, date and the four texts a row draws. Copies share their texts.
#include <cstdint>

#include "platform/core/String.h"
#include "platform/core/Vector.h"

class ArticleRecord;

class ArticleSummary {
public:
    ArticleSummary() = default;
    explicit ArticleSummary(const ArticleRecord& record);
    virtual ~ArticleSummary() = default;
    ArticleSummary(const ArticleSummary&) = default;
    ArticleSummary& operator=(const ArticleSummary&) = default;

    double id() const { return m_id; }
    bool saved() const { return m_saved != 0; }
    bool read() const { return m_read != 0; }
    bool seen() const { return m_seen != 0; }
    bool fullStory() const { return m_fullStory != 0; }
    int32_t date() const { return m_date; }
    const String& title() const { return m_title; }
    const String& thumbnail() const { return m_thumbnail; }
    const String& logo() const { return m_logo; }
    const String& link() const { return m_link; }

private:
    double m_id = 0;
    uint8_t m_saved = 0;
    uint8_t m_read = 0;
    uint8_t m_seen = 0;
    uint8_t m_fullStory = 0;
    int32_t m_date = 0;
    String m_title;
    String m_thumbnail;
    String m_logo;
    String m_link;
};

using ArticleSummaryVector = Vector<ArticleSummary>;
