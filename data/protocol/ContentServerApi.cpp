/*
 * Turns tasks into server requests: a task method builds the request for its kind, fills the form
 * and returns what send gives, with 0 read as failure where a second step follows. Feed tokens,
 * folders, articles and ads come from the shared m_engine, user options from settings(). Some
 * tasks are chains whose order counts: changing a feed's type clears its stored token before the
 * refresh, and creating a user goes on to browse and add folders only once the account request has
 * succeeded.
 */
#include "data/protocol/ContentServerApi.h"

#include "data/protocol/AdReportRequest.h"
#include "data/protocol/AdsRequest.h"
#include "data/protocol/BrowserRequest.h"
#include "data/protocol/ClientRequest.h"
#include "data/protocol/ContentRequest.h"
#include "data/protocol/DeliciousRequest.h"
#include "data/protocol/FacebookRequest.h"
#include "data/protocol/ImageRequest.h"
#include "data/protocol/MailItemRequest.h"
#include "data/protocol/NewUserRequest.h"
#include "data/protocol/RssRequest.h"
#include "data/protocol/SearchRequest.h"
#include "data/protocol/TwitterRequest.h"
#include "data/store/ArticleRecord.h"
#include "data/store/ArticleTable.h"
#include "data/store/SettingsTable.h"
#include "platform/services/BrandProfile.h"
#include "platform/services/DeviceServices.h"
#include "platform/services/SettingsStore.h"
#include "resources/Resources.h"

std::unique_ptr<RssRequest> ContentServerApi::makeRssRequest(int kind) {
    return std::make_unique<RssRequest>(&m_engine, kind);
}

std::unique_ptr<BrowserRequest> ContentServerApi::makeBrowserRequest(int kind, const String& root) {
    return std::make_unique<BrowserRequest>(&m_engine, kind, root);
}

std::unique_ptr<NewUserRequest> ContentServerApi::makeNewUserRequest(const String& secret) {
    return std::make_unique<NewUserRequest>(&m_engine, secret);
}

// The separator goes in front, and only when the buffer already holds something, so a list begun
// empty has no semicolon at either end. Two texts give id%0dtext1%0dtext2; an empty text drops its
// %0d as well.
void ContentServerApi::appendIdList(StringBuffer& buffer, double id, const String& text1, const String& text2) {
    if (buffer.length() > 0) {
        buffer.append(u';');
    }
    buffer.append(id);
    if (!text1.isEmpty()) {
        buffer.append(u"%0d");
        buffer.append(text1);
    }
    if (!text2.isEmpty()) {
        buffer.append(u"%0d");
        buffer.append(text2);
    }
}

// Only the name is URL-encoded. The %0d separator is already escaped, and encoding it again would
// turn its percent sign into %25, so callers add the value with false.
String ContentServerApi::idAndName(double id, const String& name) {
    StringBuffer value;
    value.append(id);
    value.append(u"%0d");
    value.appendUrlEncoded(name);
    return value.toString();
}

// Pairs the pseudo id -1 with a server state token: token 500 gives "-1,500", and without server
// state the token is 0. No semicolon follows, so a caller that adds entries must append one first.
String ContentServerApi::tokenListStart(bool browse) {
    StringBuffer list(u"-1,");
    SettingsTable* state = m_engine.serverState();
    const int64_t token = state == nullptr ? 0 : browse ? state->browseToken() : state->token();
    list.append(token);
    return list.toString();
}

int ContentServerApi::updateFeeds(Engine&) {
    std::unique_ptr<RssRequest> request = makeRssRequest(22);
    request->setSilenced(true);
    StringBuffer tokens(tokenListStart(false));
    tokens.append(u';');
    for (const ProtocolEngine::FeedToken& feed : m_engine.userFeedTokens()) {
        // The pseudo feeds -1 to -5 live on the reader only.
        if (feed.id < -5 || feed.id > -1) {
            tokens.append(feed.id);
            tokens.append(u',');
            tokens.append(feed.token);
            tokens.append(u';');
        }
    }
    request->form().add(u"tokens", tokens.toString(), false);
    return request->send();
}

// The text is a ready form fragment and goes in raw. After a successful change a second request
// refreshes the folder's feeds; its outcome is dropped, so the caller learns only whether the
// change itself succeeded.
int ContentServerApi::changeFeeds(Engine&, const String& text, double folderId) {
    std::unique_ptr<RssRequest> request = makeRssRequest(26);
    request->form().appendRaw(text);
    const int result = request->send();
    if (result != 0) {
        std::unique_ptr<RssRequest> refresh = makeRssRequest(22);
        StringBuffer ids;
        for (double id : m_engine.childFeeds(folderId)) {
            if (ids.length() > 0) {
                ids.append(u',');
            }
            ids.append(id);
        }
        refresh->setRemain(ids.toString());
        refresh->send();
    }
    return result;
}

// Both lists travel in one request, with one field per piece. An asType of 0 sends the added
// pieces as feedadd, any other value as feedtype.
int ContentServerApi::addFeed(Engine&, const String& added, const String& removed, double asType) {
    std::unique_ptr<RssRequest> request = makeRssRequest(26);
    if (!added.isEmpty()) {
        StringVector pieces = added.split(u'|');
        for (int i = 0; i < pieces.count(); ++i) {
            // A doubled separator names no feed: an empty field would ask the server for one.
            if (pieces.get(i).isEmpty()) {
                continue;
            }
            StringBuffer piece(pieces.get(i));
            // Each call replaces one ampersand: a&b&c becomes a%26b&c, then a%26b%26c. The
            // replacement holds no ampersand, so the loop ends. A raw one would cut the field
            // short in the form data.
            while (piece.replaceFirst(u"&", u"%26")) {
            }
            request->form().add(asType == 0 ? u"feedadd" : u"feedtype", piece.toString(), false);
        }
    }
    if (!removed.isEmpty()) {
        StringVector pieces = removed.split(u';');
        for (int i = 0; i < pieces.count(); ++i) {
            if (pieces.get(i).isEmpty()) {
                continue;
            }
            request->form().add(u"feeddelete", pieces.get(i), false);
        }
    }
    return request->send();
}

int ContentServerApi::updateFeedType(Engine& engine, const String& type, const String&, double feedId) {
    std::unique_ptr<RssRequest> request = makeRssRequest(26);
    if (!type.isEmpty()) {
        StringBuffer value;
        value.append(feedId);
        value.append(u"\r\n");
        value.append(type);
        request->form().add(u"feedtypeupdate", value.toString(), true);
    }
    const int result = request->send();
    // Destroys the finished request before updateFolderFeeds builds and sends the next one.
    request.reset();
    if (result != 0) {
        // Must come before updateFolderFeeds, which reads this token back for its token list;
        // otherwise the token from before the type change would be sent.
        m_engine.setFeedToken(feedId, String());
        updateFolderFeeds(engine, feedId);
    }
    return result;
}

int ContentServerApi::deleteFeed(Engine&, const String& text) {
    std::unique_ptr<RssRequest> request = makeRssRequest(28);
    request->form().add(u"feeddelete", text, false);
    return request->send();
}

// For id 0 or -1 the request carries noitems and just the leading pair, such as "-1,500;". Any
// other id goes into the remain list and, with its stored token, into the token list.
int ContentServerApi::updateFolderFeeds(Engine&, double id) {
    std::unique_ptr<RssRequest> request = makeRssRequest(29);
    request->form().addNumber(u"sfp", 1);
    StringBuffer tokens(tokenListStart(false));
    tokens.append(u';');
    if (id == 0 || id == -1) {
        request->form().add(u"noitems", String(u"1"), false);
    } else {
        StringBuffer remain;
        remain.append(id);
        request->setRemain(remain.toString());
        tokens.append(id);
        tokens.append(u',');
        tokens.append(m_engine.feedToken(id));
    }
    request->form().add(u"tokens", tokens.toString(), false);
    const int result = request->send();
    // Event 61 goes out whether or not the send succeeded, so it is no proof that new data
    // arrived.
    m_engine.notify(3, 61, id, String(), String());
    return result;
}

int ContentServerApi::renameFeed(Engine&, const String& name, double feedId) {
    std::unique_ptr<RssRequest> request = makeRssRequest(31);
    request->form().add(u"feedname", idAndName(feedId, name), false);
    return request->send();
}

// Stops at the first empty piece, so "a;b;" gives two fields and the trailing separator none.
// Whatever follows an empty piece is not sent, whereas addFeed skips gaps and goes on. Empty text
// still sends the request, without such fields.
int ContentServerApi::addPieces(int kind, const char16_t* field, const String& text) {
    std::unique_ptr<RssRequest> request = makeRssRequest(kind);
    StringVector pieces = text.split(u';');
    for (int i = 0; i < pieces.count() && !pieces.get(i).isEmpty(); ++i) {
        request->form().add(field, pieces.get(i), false);
    }
    return request->send();
}

int ContentServerApi::addFolder(Engine&, const String& text) { return addPieces(32, u"folderadd", text); }

int ContentServerApi::deleteCategory(Engine&, const String& text) { return addPieces(33, u"catdelete", text); }

int ContentServerApi::renameCategory(Engine&, const String& name, double categoryId) {
    std::unique_ptr<RssRequest> request = makeRssRequest(34);
    request->form().add(u"catname", idAndName(categoryId, name), false);
    return request->send();
}

// Adds a third part to the id and name: one character that carries the flag, a backquote for true
// and an underscore for false.
int ContentServerApi::addFolderWithId(Engine&, const String& name, double id, bool flag) {
    std::unique_ptr<RssRequest> request = makeRssRequest(63);
    StringBuffer value(idAndName(id, name));
    value.append(u"%0d");
    value.append(flag ? u"`" : u"_");
    request->form().add(u"folderadd", value.toString(), false);
    return request->send();
}

int ContentServerApi::clipArticle(Engine&, const String& text) {
    std::unique_ptr<RssRequest> request = makeRssRequest(35);
    request->form().add(u"clip", text, false);
    return request->send();
}

// The cat field holds clientId() here but clientIdPrefix() in browseCategoryFeeds. Empty text
// leaves out the root field.
int ContentServerApi::browseCategory(Engine&, const String& text) {
    std::unique_ptr<BrowserRequest> request = makeBrowserRequest(39, text);
    request->form().add(u"cat", clientId(), true);
    return request->send();
}

int ContentServerApi::browseCategoryFeeds(Engine&, const String& text) {
    std::unique_ptr<BrowserRequest> request = makeBrowserRequest(40, text);
    request->form().add(u"cat", String(clientIdPrefix()), true);
    request->form().add(u"tokens", tokenListStart(true), false);
    return request->send();
}

int ContentServerApi::searchFeeds(Engine&, const String& text, bool byAddress) {
    SearchRequest request(&m_engine, text, byAddress);
    return request.send();
}

// The article id is handed to the request object and not added as a field here; an empty title is
// left out.
int ContentServerApi::fetchContent(Engine&, double articleId, double feedId, const String& link,
                                   const String& title) {
    ContentRequest request(&m_engine, 45, articleId);
    request.form().add(u"url", link, true);
    if (!title.isEmpty()) {
        request.form().add(u"title", title, true);
    }
    request.form().addNumber(u"t", settings().getInt(30));
    request.form().addNumber(u"f", feedId);
    return request.send();
}

// The request gets the hash of the URL as its number, as in fetchImage, so both tasks give one URL
// the same number.
int ContentServerApi::fetchThumbnail(Engine&, const String& url, int size) {
    ImageRequest request(&m_engine, 48, size, url.hash());
    request.setUrl(url);
    return request.send();
}

int ContentServerApi::fetchImage(Engine&, const String& url, int size) {
    ImageRequest request(&m_engine, 50, size, url.hash());
    request.setUrl(url);
    request.form().addNumber(u"imin", 4);
    return request.send();
}

// The tab field is the folder path that the engine gives for placeId, left out when empty.
int ContentServerApi::fetchAds(Engine&, double placeId, const String& width, const String& height) {
    AdsRequest request(&m_engine, 64, placeId);
    if (String tab = m_engine.folderPath(placeId); !tab.isEmpty()) {
        request.form().add(u"tab", tab, true);
    }
    request.form().add(u"h", height, false);
    request.form().add(u"w", width, false);
    return request.send();
}

int ContentServerApi::reportAd(Engine&, const String& report, const String& type, const String& tab,
                               const String& url) {
    AdReportRequest request(&m_engine);
    request.form().addNumber(u"noad", 1);
    request.form().add(u"report", report, true);
    request.form().add(u"type", type, true);
    if (!tab.isEmpty()) {
        request.form().add(u"tab", tab, true);
    }
    if (!url.isEmpty()) {
        request.form().add(u"url", url, true);
    }
    return request.send();
}

int ContentServerApi::acknowledge(Engine&, const String&) { return 1; }

// Answers for this id with an empty parameter list, without asking the server.
int ContentServerApi::postEmptyResult(Engine&, double id) {
    m_engine.postResult(67, id, ParamList());
    return 1;
}

// The text is two leading characters followed by the image URL. The hash covers all of it, prefix
// included, while only the part from index 2 is requested.
int ContentServerApi::fetchAdImage(Engine&, const String& text, int size) {
    ImageRequest request(&m_engine, 49, size, text.hash());
    request.form().addNumber(u"imin", 1);
    request.setUrl(text.substringFrom(2));
    return request.send();
}

// The batch number takes the place that the URL hash has in the other image requests, and the URLs
// go in as a ready field instead of through setUrl.
int ContentServerApi::fetchFavicon(Engine&, const String& urls, double batch) {
    ImageRequest request(&m_engine, 52, 0, batch);
    request.form().add(u"url", urls, false);
    request.form().addNumber(u"fav", 1);
    // The qualified name calls the ServerRequest version directly, bypassing any send that
    // ImageRequest defines.
    return request.ServerRequest::send();
}

int ContentServerApi::refreshClient(Engine&) {
    ClientRequest request(&m_engine, 59);
    request.setSilenced(true);
    return request.send();
}

// Uses kind 59 like refreshClient, because ClientRequest::onDefaults announces the defaults text
// for that kind alone.
int ContentServerApi::requestDefaults(Engine&, const String& text) {
    ClientRequest request(&m_engine, 59);
    request.setSilenced(true);
    request.form().addNumber(u"force", 1);
    request.form().add(u"dflts", text, true);
    if (String email = settings().getString(2); !email.isEmpty()) {
        request.form().add(u"email", email, true);
    }
    return request.send();
}

// No task asks for it and the server has no such service for this reader.
int ContentServerApi::registerUser(Engine&) { return 0; }

// The unique text is E or R plus the tick count, so an own address at tick 123456 gives "E123456".
// It is built once because the request's secret and the unique field must be the same string, and
// a second tickCount call could differ.
int ContentServerApi::createUser(Engine& engine, const String& email, bool ownAddress, const String& userName) {
    StringBuffer unique(ownAddress ? u"E" : u"R");
    unique.append(static_cast<int64_t>(tickCount()));
    const String uniqueText = unique.toString();
    // Declared outside the block so that it outlives the request, which is destroyed before the
    // follow-up requests start.
    int result = 0;
    {
        std::unique_ptr<NewUserRequest> request = makeNewUserRequest(uniqueText);
        if (!userName.isEmpty()) {
            request->form().add(u"username", userName, true);
        }
        request->form().add(u"email", email, true);
        request->form().add(u"unique", uniqueText, true);
        result = request->send();
    }
    // Folders are only added to an account that exists, and only a created account is announced.
    if (result == 0) {
        return 0;
    }
    // Runs before the loop, which then reads the folder ids from the engine. Neither this result
    // nor those of the folder requests is checked; the caller gets the result of the account
    // request.
    browseCategoryFeeds(engine, String());
    for (double folderId : m_engine.browseFolderIds()) {
        addFolderWithId(engine, String(clientIdPrefix()), folderId, false);
    }
    settings().save();
    // The password stays out of the event: listeners only need to know who was registered.
    m_engine.notify(3, 58, 0, settings().getString(0), String());
    return result;
}

// Prefers the stored article; the url parameter is used only when there is no article table or no
// record with this id.
int ContentServerApi::mailArticle(Engine&, bool flag, double articleId, const String& address,
                                  const String& message, const String& url) {
    MailItemRequest request(&m_engine, 53);
    ArticleRecord article;
    ArticleTable* articles = m_engine.articles();
    if (articles != nullptr && articles->findById(articleId, article)) {
        request.form().add(u"title", article.title(), true);
        request.form().add(u"url", article.link(), true);
        request.form().add(u"f", m_engine.feedDisplayName(article.feedId()), true);
        std::unique_ptr<StringBuffer> body = article.bodyText();
        // A null body is sent as an empty d field, not left out.
        request.form().add(u"d", body != nullptr ? body->toString() : String(), true);
    } else {
        request.form().add(u"url", url, true);
    }
    return request.send(flag ? 1 : 0, address, message);
}

// A known ad sends its own link and body. Otherwise a text of exactly one character goes as
// invite, and any other text, even an empty one, as url.
int ContentServerApi::mailLink(Engine&, bool flag, double adId, const String& address, const String& message,
                               const String& text) {
    MailItemRequest request(&m_engine, 53);
    String link;
    String body;
    if (m_engine.findAd(adId, link, body)) {
        const resources::StringEntry* title = resources::findString(2445);
        request.form().add(u"title", title != nullptr ? String(title->text) : String(), true);
        request.form().add(u"url", link, true);
        request.form().add(u"f", String(), true);
        request.form().add(u"d", body, true);
    } else if (text.length() == 1) {
        request.form().add(u"invite", text, true);
    } else {
        request.form().add(u"url", text, true);
    }
    return request.send(flag ? 1 : 0, address, message);
}

// The noshare field is present only when noShare is set; there is no noshare=0.
int ContentServerApi::postToDelicious(Engine&, const String& title, const String& url, const String& notes,
                                      const String& tags, bool noShare) {
    DeliciousRequest request(&m_engine, 15);
    request.form().add(u"title", title, true);
    request.form().add(u"url", url, true);
    request.form().add(u"notes", notes, true);
    request.form().add(u"tag", tags, true);
    if (noShare) {
        request.form().addNumber(u"noshare", 1);
    }
    return request.send();
}

int ContentServerApi::listDelicious(Engine&) {
    DeliciousRequest request(&m_engine, 16);
    request.form().addNumber(u"list", 1);
    return request.send();
}

int ContentServerApi::requestFacebookPermissions(Engine&) {
    FacebookRequest request(&m_engine, 18);
    request.form().addNumber(u"perms", 1);
    const int result = request.send();
    // The text is read from the request after send, while the request still exists. The event goes
    // out after a failed send too.
    m_engine.notify(3, 18, 0, request.resultText(), String());
    return result;
}

int ContentServerApi::requestFacebookKey(Engine&) {
    FacebookRequest request(&m_engine, 19);
    request.form().addNumber(u"key", 1);
    return request.send();
}

// With setting 58 empty nothing is sent and 0 is returned.
int ContentServerApi::postToFacebook(Engine&, const String& title, const String& url) {
    const String key = settings().getString(58);
    if (key.isEmpty()) {
        return 0;
    }
    FacebookRequest request(&m_engine, 20);
    request.form().add(u"title", title, true);
    request.form().add(u"url", url, true);
    request.form().add(u"sess", key, true);
    // With setting 48 on, the q field is absent, not 0.
    if (!settings().getBool(48)) {
        request.form().addNumber(u"q", 1);
    }
    return request.send();
}

int ContentServerApi::postToTwitter(Engine&, const String& message, const String& url) {
    TwitterRequest request(&m_engine, message, url);
    return request.send();
}
