#pragma once
// What the article screen asks the main screen to do with the article it shows: mail it, post it
// to delicious or Twitter, or show its photos.
#include "platform/core/String.h"

class ShareActions {
public:
    virtual ~ShareActions() = default;
    // The main screen answers false.
    virtual bool shareQuery() = 0;
    // The main screen ignores it.
    virtual void shareNotify() = 0;
    virtual void sendByMail(double articleId) = 0;
    virtual void sendToDelicious(const String& title, const String& link) = 0;
    // A post of two texts that this build does not send anywhere.
    virtual void postTitleAndLink(const String& title, const String& link) = 0;
    virtual void sendToTwitter(const String& title, const String& link) = 0;
    virtual void showPhotos(double articleId) = 0;
};
