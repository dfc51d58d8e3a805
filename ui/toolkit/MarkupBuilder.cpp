/*
 * Writes tags straight into the caller's buffer and keeps a stack of the names still open. Tags
 * written whole, such as breaks, images and buttons, leave the stack alone; the open methods push
 * a name, and closeTo writes the end tags from it. Nothing is closed automatically, so a caller
 * has to come back to the depth it started from.
 */
#include "ui/toolkit/MarkupBuilder.h"

MarkupBuilder::MarkupBuilder(StringBuffer& output) : m_openTags(4), m_output(output) {}

void MarkupBuilder::append(const String& text) { m_output.append(text); }

void MarkupBuilder::appendResource(int32_t resourceId) { m_output.appendResource(resourceId); }

void MarkupBuilder::br() { m_output.append(u"<br/>"); }

void MarkupBuilder::halfBreak() { m_output.append(u"<b2/>"); }

void MarkupBuilder::hr() { m_output.append(u"<hr/>"); }

void MarkupBuilder::image(const String& name) {
    m_output.append(u"<img src=\"");
    m_output.append(name);
    m_output.append(u"\"/>");
}

void MarkupBuilder::imageWithAttributes(const String& name, const String& attributes) {
    m_output.append(u"<img src=\"");
    m_output.append(name);
    m_output.append(u"\" ");
    m_output.append(attributes);
    m_output.append(u" />");
}

// Writes the end tag too, so it has to be the last step of both button methods.
void MarkupBuilder::appendLabel(int32_t labelId) {
    if (labelId > 0) {
        m_output.appendResource(labelId);
    }
    m_output.append(u"</button>");
}

void MarkupBuilder::button(const String& href, int32_t labelId) {
    m_output.append(u"<button href=\"");
    m_output.append(href);
    m_output.append(u"\">");
    appendLabel(labelId);
}

void MarkupBuilder::imageButton(const String& href, int32_t labelId, const String& imageName) {
    m_output.append(u"<button href=\"");
    m_output.append(href);
    m_output.append(u"\" img=\"");
    m_output.append(imageName);
    m_output.append(u"\">");
    appendLabel(labelId);
}

int32_t MarkupBuilder::openTag(const String& name) {
    m_output.append(u'<');
    m_output.append(name);
    m_output.append(u'>');
    return pushTag(name);
}

int32_t MarkupBuilder::openCentre() { return openTag(String(u"c")); }

int32_t MarkupBuilder::openLeft() { return openTag(String(u"x")); }

int32_t MarkupBuilder::openBold() { return openTag(String(u"b")); }

int32_t MarkupBuilder::openLarge() { return openTag(String(u"l")); }

int32_t MarkupBuilder::openLink(const String& href, const String& attributes) {
    m_output.append(u"<a href=\"");
    m_output.append(href);
    m_output.append(u"\" ");
    m_output.append(attributes);
    m_output.append(u" >");
    return pushTag(String(u"a"));
}

// The count before adding is the depth to give to closeTo: the first tag gets 0, the second 1.
int32_t MarkupBuilder::pushTag(const String& name) {
    int32_t before = m_openTags.count();
    m_openTags.add(name);
    return before;
}

// With c, b and a open, closeTo(1) writes the end tags of a and b and leaves c open. The second
// condition stops a negative depth at the empty stack.
void MarkupBuilder::closeTo(int32_t depth) {
    while (m_openTags.count() > depth && m_openTags.count() > 0) {
        String name = m_openTags.removeAt(m_openTags.count() - 1);
        m_output.append(u"</");
        m_output.append(name);
        m_output.append(u'>');
    }
}

// The ticked state is written into the image name, after a space. Picture and text stand inside
// one link, so both belong to the same target, and the link is closed before returning.
void MarkupBuilder::checkbox(const String& href, const String& text, bool ticked) {
    int32_t before = openLink(href, String(u"class=\"checkbox\""));
    image(String(ticked ? u"c12.png 1" : u"c12.png 0"));
    append(text);
    closeTo(before);
}

String MarkupBuilder::toString() const { return m_output.toString(); }

String makeImageTag(const String& name) {
    StringBuffer tag;
    MarkupBuilder builder(tag);
    builder.image(name);
    return tag.toString();
}
