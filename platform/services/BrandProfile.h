#pragma once
// Everything that names the brand or the product version in code: version, server address,
// titles, identifiers sent to the server, the brand-coloured markup snippets, the mobile site and
// the feedback address. A build for another brand changes these values and the resources only.
#include "platform/core/String.h"

const char16_t* appVersion();
// The content server's base address, "http://" host ":" port with no closing "/" (the request's
// context path follows it). A build setting; TOLVANE_SERVER_URL in the environment overrides it.
const char* serverBaseUrl();
const char16_t* appTitle();
const char16_t* brandCode();
const char16_t* clientIdPrefix();
const char16_t* mobileSiteUrl();
const char16_t* feedbackAddress();
const String& emptyText();

// Made once on first use from setting 6 (the region) and kept for the run.
String clientId();
String parentId();
String headerLogoMarkup();

String brandLabelMarkup(const String& text);
String brandBadgeMarkup(const String& text);
