#pragma once
// The page of one stored article: back button, the current ad, title, photo thumbnail, logo,
// date and author, the body and rows of share buttons. It moves to the neighbouring articles of
// the list it was opened from, marks the article seen and read, saves and unsaves it, and hands
// share requests to the main screen. The main screen makes one and keeps it in its article card
// panel; it follows the engine only while it is open.
#include <cstdint>

#include "data/engine/EngineListener.h"
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"
#include "ui/screens/EngineAdReporter.h"
#include "ui/toolkit/AdContent.h"
#include "ui/toolkit/RichTextPanel.h"

class CardPanel;
class MarkupBuilder;
class ShareActions;

class ArticleScreen : public RichTextPanel, public EngineListener {
public:
    static constexpr int32_t MenuBarArticle = 2001;
    // The setting that marks an article read as soon as it is shown.
    static constexpr int32_t AutoReadSetting = 19;

    // cardPanel is the delegate; share is the main screen's part. Neither is owned.
    ArticleScreen(CardPanel* cardPanel, ShareActions* share);
    // Leaves the engine's listeners.
    ~ArticleScreen() override;

    // Follow the engine, and start at the top of the page.
    void activate();
    void deactivate();
    void showArticle(double articleId, double folderId);

    void navigate(bool forward, bool unreadOnly);
    void toggleRead();
    void toggleSave();
    void openAd();

    void setupMenu() override;
    void updateMenu() override;
    void handleCommand(int32_t command) override;

    void onEngineEvent(const EngineEvent& event) override;
    void onEngineMessage(int32_t, const String&) override {}

    double articleId() const { return m_articleId; }
    double folderId() const { return m_folderId; }
    bool isRead() const { return m_read; }
    bool isSaved() const { return m_saved; }
    const AdContent& ad() const { return m_ad; }

private:
    void rebuild();
    void onAdArrived(const EngineEvent& event);
    void appendAdArea(MarkupBuilder& builder);
    void appendShareButtons(MarkupBuilder& builder);
    void addAction(const char16_t* href, void (ArticleScreen::*method)());
    void back();
    void showPhotos();
    void sendByMail();
    void sendToDelicious();
    void sendToTwitter();

    double m_articleId = 0;
    double m_folderId = 0;
    bool m_shown = false;
    bool m_read = false;
    bool m_saved = false;
    String m_link;
    String m_title;
    AdContent m_ad;
    EngineAdReporter m_reporter;
    CardPanel* m_cardPanel;
    ShareActions* m_share;
    bool m_listening = false;
};
