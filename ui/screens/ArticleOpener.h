#pragma once
// How a headline row opens its article: the main screen implements it and the tab pages and
// headline lists pass it on unchanged.
class ArticleOpener {
public:
    virtual ~ArticleOpener() = default;
    // Asked before a row opens anything itself; the main screen answers false.
    virtual bool openerQuery() = 0;
    virtual void openArticle(double articleId, double folderId) = 0;
    // Told after a row acted; the main screen ignores it.
    virtual void openerNotify() = 0;
};
