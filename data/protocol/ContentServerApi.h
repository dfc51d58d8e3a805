#pragma once
// The engine's server operations over the content server's requests: each builds one request
// (or a short chain), adds the task's values, sends it and returns its result. Holds nothing but
// the engine services it was made with, so both workers may run operations at once.
#include <memory>

#include "data/engine/ServerApi.h"
#include "data/protocol/ProtocolEngine.h"
#include "platform/core/StringBuffer.h"

class BrowserRequest;
class NewUserRequest;
class RssRequest;

class ContentServerApi : public ServerApi {
public:
    explicit ContentServerApi(ProtocolEngine& engine) : m_engine(engine) {}
    // Owns the engine services it is made with (the reader's adapter over its engine).
    explicit ContentServerApi(std::unique_ptr<ProtocolEngine> engine)
        : m_ownedEngine(std::move(engine)), m_engine(*m_ownedEngine) {}

    int updateFeeds(Engine& engine) override;
    int changeFeeds(Engine& engine, const String& text, double folderId) override;
    int addFeed(Engine& engine, const String& added, const String& removed, double asType) override;
    int updateFeedType(Engine& engine, const String& type, const String& text, double feedId) override;
    int deleteFeed(Engine& engine, const String& text) override;
    int updateFolderFeeds(Engine& engine, double id) override;
    int renameFeed(Engine& engine, const String& name, double feedId) override;
    int addFolder(Engine& engine, const String& text) override;
    int deleteCategory(Engine& engine, const String& text) override;
    int renameCategory(Engine& engine, const String& name, double categoryId) override;
    int addFolderWithId(Engine& engine, const String& name, double id, bool flag) override;
    int clipArticle(Engine& engine, const String& text) override;
    int browseCategory(Engine& engine, const String& text) override;
    int browseCategoryFeeds(Engine& engine, const String& text) override;
    int searchFeeds(Engine& engine, const String& text, bool byAddress) override;
    int fetchContent(Engine& engine, double articleId, double feedId, const String& link,
                     const String& title) override;
    int fetchThumbnail(Engine& engine, const String& url, int size) override;
    int fetchImage(Engine& engine, const String& url, int size) override;
    int fetchAds(Engine& engine, double placeId, const String& width, const String& height) override;
    int reportAd(Engine& engine, const String& report, const String& type, const String& tab,
                 const String& url) override;
    int acknowledge(Engine& engine, const String& text) override;
    int postEmptyResult(Engine& engine, double id) override;
    int fetchAdImage(Engine& engine, const String& text, int size) override;
    int fetchFavicon(Engine& engine, const String& urls, double batch) override;
    int refreshClient(Engine& engine) override;
    int requestDefaults(Engine& engine, const String& text) override;
    int registerUser(Engine& engine) override;
    int createUser(Engine& engine, const String& email, bool ownAddress, const String& userName) override;
    int mailArticle(Engine& engine, bool flag, double articleId, const String& address, const String& message,
                    const String& url) override;
    int mailLink(Engine& engine, bool flag, double adId, const String& address, const String& message,
                 const String& text) override;
    int postToDelicious(Engine& engine, const String& title, const String& url, const String& notes,
                        const String& tags, bool noShare) override;
    int listDelicious(Engine& engine) override;
    int requestFacebookPermissions(Engine& engine) override;
    int requestFacebookKey(Engine& engine) override;
    int postToFacebook(Engine& engine, const String& title, const String& url) override;
    int postToTwitter(Engine& engine, const String& message, const String& url) override;

    virtual std::unique_ptr<RssRequest> makeRssRequest(int kind);
    virtual std::unique_ptr<BrowserRequest> makeBrowserRequest(int kind, const String& root);
    virtual std::unique_ptr<NewUserRequest> makeNewUserRequest(const String& secret);

    // ";" when buffer is not empty, the id, then "%0d" and each text that is given (unchanged).
    static void appendIdList(StringBuffer& buffer, double id, const String& text1, const String& text2);

private:
    // The form text of an id and a name: the id, an encoded carriage return, the encoded name.
    static String idAndName(double id, const String& name);
    // "-1," and the server token or the browse token, as the token lists begin.
    String tokenListStart(bool browse);
    int addPieces(int kind, const char16_t* field, const String& text);

    std::unique_ptr<ProtocolEngine> m_ownedEngine;
    ProtocolEngine& m_engine;
};
