#pragma once
// The display record of one advertisement as the engine delivered it in a result event: what
// the headline lists' ad row and the article page show, open and report. Copies share texts.
#include <cstdint>

#include "platform/core/String.h"

class Engine;
class ParamList;

class AdContent {
public:
    // Keys of the ad values in the event's parameters.
    static constexpr int32_t KeyNumber = 0;
    static constexpr int32_t KeyImage = 1;
    static constexpr int32_t KeyText = 2;
    static constexpr int32_t KeyExtra = 4;
    static constexpr int32_t KeyAdId = 5;
    static constexpr int32_t KeyLink = 7;

    // Empty: every text empty, number 0.
    AdContent() = default;
    explicit AdContent(const ParamList& params);

    // View and click reports (task 65) go to the engine; nothing for an ad without id.
    void reportView(Engine& engine) const;
    void reportClick(Engine& engine) const;

    const String& first() const { return m_first; }
    const String& second() const { return m_second; }
    int32_t number() const { return m_number; }
    const String& link() const { return m_link; }
    const String& image() const { return m_image; }
    const String& text() const { return m_text; }
    const String& adId() const { return m_adId; }
    const String& extra() const { return m_extra; }

private:
    void report(Engine& engine, const char16_t* type) const;

    String m_first;
    String m_second;
    int32_t m_number = 0;
    String m_link;
    String m_image;
    String m_text;
    String m_adId;
    String m_extra;
};
