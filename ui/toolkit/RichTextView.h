#pragma once
// The element that shows one markup text: parses it into runs, breaks them into lines for its
// width, paints the lines inside the clip, keeps one selected link and opens links when they
// are tapped or chosen. A link opens a registered named action first ("b:back"), else by its
// scheme: http in the browser, mailto: in the e-mail form, wap nowhere in this build. Screens
// show it in a RichTextPanel; banners and headers use it directly.
#include <cstdint>

#include "platform/core/SortedMap.h"
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"
#include "ui/toolkit/LineRecord.h"
#include "ui/toolkit/StringPair.h"
#include "ui/toolkit/StyledElement.h"
#include "ui/toolkit/TextRun.h"

class Application;
class Callback;
class Surface;

class RichTextView : public StyledElement {
public:
    // Where links leave the program. The main screen sets composeMailTo at start-up (the
    // toolkit cannot reach it); tests replace the others.
    struct LinkHooks {
        bool (*openUrl)(const String& address);
        void (*openUrlWithDeviceIds)(const String& address);
        // Given the view owner's application (null without owner) and the address after
        // "mailto:".
        void (*composeMailTo)(Application* app, const String& address);
    };
    static LinkHooks linkHooks();
    static void setLinkHooks(const LinkHooks& hooks);

    RichTextView();
    explicit RichTextView(const String& markup);
    // Deletes the link actions; an action that is running when the view goes is deleted once
    // it returns.
    ~RichTextView() override;

    // Parses with a copy of the view's style as the base style; the next layout lays it out.
    // Later layouts keep the lines until the text, the width, the font size or a picture's size
    // changes.
    void setMarkup(const String& markup);
    void setMargins(int32_t h, int32_t v);
    int32_t marginH() const { return m_marginH; }
    int32_t marginV() const { return m_marginV; }

    // -1, or an index that is not a link, selects nothing.
    void selectLink(int32_t index);
    int32_t selectedLink() const { return m_selectedLink; }
    String selectedHref() const;
    // Selects the first link with exactly this href; otherwise the selection stays.
    void selectHref(const String& href);

    // The view owns the callback; an earlier one under the same href is deleted.
    void addLinkAction(const String& href, Callback* callback);
    void clearLinkActions();
    // The address of a mailto: link: up to "?", without control characters, at most 254 long.
    static String mailtoAddress(const String& href);
    void openLink(int32_t index);
    void openSelectedLink();

    // -1 without lines; else the first line whose bottom is at or below y (the last line when
    // all end above it).
    int32_t lineAt(int32_t y) const;
    // The line's rectangle with its gap; past the last line, height 0 just below it.
    Rect lineRect(int32_t index) const;
    // Lines of the runs carrying the link, across the view less its margins; the local bounds
    // when no laid-out run carries it.
    Rect linkRect(int32_t index) const;
    // True when some run of the link stands on a line (a link around nothing has no place).
    bool isLinkLaidOut(int32_t index) const;

    const TextRunArray& runs() const { return m_runs; }
    const StringPairArray& links() const { return m_links; }
    const StringBuffer& text() const { return m_text; }
    const LineArray& lines() const { return m_lines; }

    void layoutIn(Graphics& g, const Rect& rect) override;
    void layout(Graphics& g) override;
    Rect getFocusRect() override;
    bool focusPrevious() override;
    bool focusNext() override;
    void onPointerDown(int32_t x, int32_t y) override;
    void paint(Graphics& g) override;

private:
    struct RunningAction;

    int32_t contentTop() const;
    // The run's characters on this line and their width.
    void lineSpan(const LineRecord& line, int32_t index, int32_t& from, int32_t& to) const;
    int32_t contentWidth(const LineRecord& line, int32_t index) const;
    void paintLine(Graphics& g, const LineRecord& line, int32_t x, int32_t top);
    bool anyRunCarries(int32_t link) const;
    uint64_t pictureSizes() const;
    void releaseAction(Callback* callback);

    int32_t m_marginH = 0;
    int32_t m_marginV = 0;
    int32_t m_selectedLink = -1;
    TextRunArray m_runs;
    StringPairArray m_links;
    StringBuffer m_text;
    String m_plainText;  // the text buffer as measured and drawn
    StringMap m_linkActions;
    LineArray m_lines;
    // What the lines were made for; they are made again when any of it changes.
    bool m_linesKept = false;
    int32_t m_keptAvailable = 0;
    Surface* m_keptSurface = nullptr;
    int32_t m_keptFontHeight = 0;
    uint64_t m_keptPictures = 0;
    RunningAction* m_running = nullptr;
};
