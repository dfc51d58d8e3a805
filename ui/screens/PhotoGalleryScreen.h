#pragma once
// The photos of one article, one at a time on a black page. A position line ("2 of 5") shows
// for four seconds after each change and the caption shows or hides on a tap or command 2003.
// The main screen keeps the gallery in its photo card panel, which is its delegate: every
// command the gallery does not handle (Back among them) goes there.
#include <cstdint>
#include <cstddef>
#include <utility>
#include <vector>

#include "data/engine/EngineListener.h"
#include "platform/core/String.h"
#include "ui/toolkit/DelegatingController.h"

class CardPanel;
class Element;
class PhotoView;
class ImageWidget;
class PhotoCaptionPanel;
class RichTextView;

class PhotoGalleryScreen : public DelegatingController, public EngineListener {
public:
    static constexpr int32_t MenuBarArticle = 2001;
    static constexpr int32_t CommandClose = 2002;
    static constexpr int32_t CommandCaption = 2003;
    static constexpr int32_t CommandNext = 2005;
    static constexpr int32_t CommandPrevious = 2007;
    static constexpr int32_t OverlayMs = 4000;

    explicit PhotoGalleryScreen(CardPanel* photoPanel);
    ~PhotoGalleryScreen() override;

    // The article's photos, from its first.
    void openFirst(double articleId);
    // The photos of every article of the folder's list, in its order, from the first photo of
    // the chosen article (the next article's when it has none, the last photo at the end).
    void openAt(double folderId, double articleId);
    void addPhotosOf(double articleId);
    // Whether the article has a photo the gallery would show.
    static bool hasPhotos(double articleId);
    // Listens to the engine and shows the position line; detach stops listening.
    void show();
    void detach();

    void next();
    void previous();
    void toggleCaption();
    void showOverlay();
    // The timer of the change that raised token to its value; older timers do nothing.
    void hideOverlay(int32_t token);

    // Controller.
    Controller* getDelegate() override;
    Controller* activeController() override;
    void setupMenu() override;
    void updateMenu() override;
    void handleCommand(int32_t command) override;
    void pointerDown(int32_t x, int32_t y) override;

    // EngineListener.
    void onEngineEvent(const EngineEvent& event) override;
    void onEngineMessage(int32_t, const String&) override {}

    int photoCount() const { return static_cast<int>(m_photos.size()); }
    int current() const { return m_current; }
    // {caption, image address} of the n-th photo.
    const std::pair<String, String>& photoAt(int n) const { return m_photos[static_cast<size_t>(n)]; }
    bool captionShown() const { return m_captionShown; }
    bool overlayShown() const { return m_overlayShown; }
    int32_t overlayToken() const { return m_overlayToken; }
    PhotoCaptionPanel& captionPanel() { return *m_caption; }

    // The view's layout: the photo at the view's width, the position line and the caption.
    void layoutView(Graphics& g);
    // The caption's scroll pane while the caption is shown, else null.
    Element* shownCaption();

private:
    // The caption's scroll pane shows the start of the text again.
    void captionToTop();
    void requestImages(int32_t width);

    CardPanel* m_panel;
    std::vector<std::pair<String, String>> m_photos;
    int m_current = 0;
    // Hidden on the first open, so the photo is seen whole.
    bool m_captionShown = false;
    bool m_overlayShown = true;
    int32_t m_overlayToken = 0;
    bool m_listening = false;
    PhotoView* m_view;  // ours
    ImageWidget* m_image;      // the view's
    RichTextView* m_position;  // the view's
    Element* m_cover;          // the view's
    PhotoCaptionPanel* m_caption;  // ours
};
