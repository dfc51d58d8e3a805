#pragma once
// A stock quote's title cut into its fields: "name (SYMBOL) price change".
#include "platform/core/String.h"

struct QuoteTitle {
    String name;
    String symbol;  // empty when the title has none
    String price;
    String change;
    // The title does not contain "()".
    bool symbolExpected = true;
};

QuoteTitle parseQuoteTitle(const String& title);
