#pragma once
// How a headline row opens its article: the main screen implements it, and the tab pages and
// headline pages pass each call on unchanged. The lists hold one but never own it.
#include <cstdint>

class ArticleOpener {
public:
    // A question the home screen answers false to.
    virtual bool openerQuery() = 0;
    virtual void openArticle(double articleId, double folderId) = 0;
    // A notification the home screen ignores.
    virtual void openerNotify() = 0;

protected:
    ~ArticleOpener() = default;
};
