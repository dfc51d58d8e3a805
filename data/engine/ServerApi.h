#pragma once
// The server operations the engine's workers call, one per kind of server work; the protocol
// layer implements them over its requests. Each returns the task's success (0 failure, non-zero
// success) and receives the engine first. Operations run on both workers at once, so an
// implementation keeps no state of its own.
#include <cstdint>

#include "platform/core/String.h"

class Engine;

class ServerApi {
public:
    virtual ~ServerApi() = default;

    virtual int updateFeeds(Engine& engine) = 0;
    virtual int changeFeeds(Engine& engine, const String& text, double folderId) = 0;
    virtual int addFeed(Engine& engine, const String& added, const String& removed, double asType) = 0;
    virtual int updateFeedType(Engine& engine, const String& type, const String& text, double feedId) = 0;
    virtual int deleteFeed(Engine& engine, const String& text) = 0;
    virtual int updateFolderFeeds(Engine& engine, double id) = 0;
    virtual int renameFeed(Engine& engine, const String& name, double feedId) = 0;
    virtual int addFolder(Engine& engine, const String& text) = 0;
    virtual int deleteCategory(Engine& engine, const String& text) = 0;
    // No task calls it; kept for the protocol's completeness.
    virtual int renameCategory(Engine& engine, const String& name, double categoryId) = 0;
    virtual int addFolderWithId(Engine& engine, const String& name, double id, bool flag) = 0;
    virtual int clipArticle(Engine& engine, const String& text) = 0;
    virtual int browseCategory(Engine& engine, const String& text) = 0;
    virtual int browseCategoryFeeds(Engine& engine, const String& text) = 0;
    virtual int searchFeeds(Engine& engine, const String& text, bool byAddress) = 0;
    virtual int fetchContent(Engine& engine, double articleId, double feedId, const String& link,
                             const String& title) = 0;
    virtual int fetchThumbnail(Engine& engine, const String& url, int size) = 0;
    // Cropped pictures: the same request, reported under their own code.
    virtual int fetchThumbnailAgain(Engine& engine, const String& url, int size) {
        return fetchThumbnail(engine, url, size);
    }
    virtual int fetchImage(Engine& engine, const String& url, int size) = 0;
    virtual int fetchAds(Engine& engine, double placeId, const String& width, const String& height) = 0;
    virtual int reportAd(Engine& engine, const String& text1, const String& text2, const String& text3,
                         const String& text4) = 0;
    virtual int acknowledge(Engine& engine, const String& text) = 0;
    virtual int postEmptyResult(Engine& engine, double id) = 0;
    virtual int fetchAdImage(Engine& engine, const String& text, int size) = 0;
    virtual int fetchFavicon(Engine& engine, const String& urls, double batch) = 0;
    virtual int refreshClient(Engine& engine) = 0;
    virtual int requestDefaults(Engine& engine, const String& text) = 0;
    // No task calls it; kept for the protocol's completeness.
    virtual int registerUser(Engine& engine) = 0;
    virtual int createUser(Engine& engine, const String& email, bool ownAddress, const String& userName) = 0;
    virtual int mailArticle(Engine& engine, bool flag, double articleId, const String& address,
                            const String& message, const String& url) = 0;
    virtual int mailLink(Engine& engine, bool flag, double adId, const String& address, const String& message,
                         const String& text) = 0;
    virtual int postToDelicious(Engine& engine, const String& title, const String& url, const String& notes,
                                const String& tags, bool noShare) = 0;
    virtual int listDelicious(Engine& engine) = 0;
    virtual int requestFacebookPermissions(Engine& engine) = 0;
    virtual int requestFacebookKey(Engine& engine) = 0;
    virtual int postToFacebook(Engine& engine, const String& title, const String& url) = 0;
    virtual int postToTwitter(Engine& engine, const String& message, const String& url) = 0;
};
