#pragma once
// The lists of the toolkit open their rows through this interface, so there is one of it, kept
// with them; the main screen, the tab pages and the headline pages implement or pass it on.
#include "ui/toolkit/ArticleOpener.h"
