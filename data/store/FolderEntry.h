#pragma once
// A value copy of one folder of the user's directory, as tabs and pickers show it. Screens keep
// these instead of directory nodes, which an engine thread may replace at any time.
#include <cstdint>

#include "platform/core/String.h"
#include "platform/core/Vector.h"

class FolderEntry {
public:
    FolderEntry() = default;
    FolderEntry(double id, const String& rawName, const String& displayName, const String& typeText,
                const String& iText, int32_t tagBits, bool mark)
        : m_id(id), m_rawName(rawName), m_displayName(displayName), m_typeText(typeText), m_iText(iText),
          m_tagBits(tagBits), m_mark(mark ? 1 : 0) {}

    double id() const { return m_id; }
    const String& rawName() const { return m_rawName; }
    // The display name.
    const String& name() const { return m_displayName; }
    const String& typeText() const { return m_typeText; }
    const String& iText() const { return m_iText; }
    int32_t tagBits() const { return m_tagBits; }
    bool mark() const { return m_mark != 0; }

private:
    double m_id = 0;
    String m_rawName;
    String m_displayName;
    String m_typeText;
    String m_iText;
    int32_t m_tagBits = 0;
    uint8_t m_mark = 0;
};

using FolderEntryArray = Vector<FolderEntry>;
