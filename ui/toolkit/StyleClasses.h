#pragma once
// The style classes: named texts of style declarations that screens register at run time and
// markup refers to with class="NAME". A name followed by ".focus" is the focused variant of the
// class. UI thread only.
#include "platform/core/String.h"
#include "ui/toolkit/StringPairMap.h"

// Empty at start-up; lives until exit.
StringPairMap& styleClassMap();
// Registering a name again replaces its declarations.
void registerStyleClass(const String& name, const String& declarations);
