#pragma once
// Writes rich-text markup into a buffer the caller owns: screens compose article pages, banners,
// check lists and headline rows with it at run time. It remembers the tags it opened so that a
// caller can close everything back to a depth it noted when opening.
#include <cstdint>

#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"
#include "platform/core/Vector.h"

class MarkupBuilder {
public:
    explicit MarkupBuilder(StringBuffer& output);
    MarkupBuilder(const MarkupBuilder&) = delete;
    MarkupBuilder& operator=(const MarkupBuilder&) = delete;

    // Appended unchanged: markup in the text stays markup.
    void append(const String& text);
    void appendResource(int32_t resourceId);
    void br();
    void halfBreak();
    void hr();
    void image(const String& name);
    void imageWithAttributes(const String& name, const String& attributes);
    // A label id of 0 or below writes a button without label.
    void button(const String& href, int32_t labelId);
    void imageButton(const String& href, int32_t labelId, const String& imageName);

    // The open operations return the depth before the tag was opened; closeTo that depth closes
    // the tag and everything opened after it.
    int32_t openTag(const String& name);
    int32_t openCentre();
    int32_t openLeft();
    int32_t openBold();
    int32_t openLarge();
    int32_t openLink(const String& href, const String& attributes);
    // Counts a tag the caller wrote itself, so that closeTo closes it too.
    int32_t pushTag(const String& name);
    // Closes the open tags beyond depth, innermost first; nothing when depth is the current one
    // or more.
    void closeTo(int32_t depth);
    void checkbox(const String& href, const String& text, bool ticked);

    int32_t depth() const { return m_openTags.count(); }
    String toString() const;

private:
    void appendLabel(int32_t labelId);

    StringVector m_openTags;
    StringBuffer& m_output;
};

// The image tag of MarkupBuilder::image as a text of its own.
String makeImageTag(const String& name);
