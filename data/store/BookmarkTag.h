#pragma once
// The bits that tag words in a directory name ("[feed,readonly]") stand for; screens and the
// engine decide how to show and refresh a folder or feed by them.
#include <cstdint>

enum BookmarkTag : int32_t {
    TagKeyword = 0x1,
    TagFeed = 0x2,
    TagStock = 0x4,
    TagReadOnly = 0x8,
    TagPhoto = 0x10,
    TagSymbolFirst = 0x20,
    TagMarket = 0x44,  // includes the stock bit
    TagCurrency = 0x80,
    TagSchedule = 0x100,
    TagVideo = 0x200,
    TagStore = 0x400,
};
