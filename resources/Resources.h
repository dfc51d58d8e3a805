#pragma once
// The program's built-in resources, compiled from the text files beside this header.
// Texts are zero-terminated UTF-16 arrays that live for the whole run, so a String may
// borrow them in place.

namespace resources {

struct StringEntry {
    int id;
    int length;
    const char16_t* text;
};

// The string-table text of an id, or null when the table has no such id.
const StringEntry* findString(int id);

// Every entry, sorted by id (for tests and tools).
const StringEntry* stringTable(int* count);

// One entry of a soft-key bar's Menu pop-up; command 0 is a separator. The label is the
// string-table text of the command's id.
struct MenuItemEntry {
    int command;
};

// One soft key of a bar: its command (2000 opens the pop-up) and whether it starts hidden.
struct SoftKeyEntry {
    int command;
    bool hidden;
};

// A soft-key bar with the pop-up menu of its right key.
struct MenuBarEntry {
    int id;
    SoftKeyEntry left;
    SoftKeyEntry right;
    int itemCount;
    const MenuItemEntry* items;
};

// The bar of an id, or null when there is none.
const MenuBarEntry* findMenuBar(int id);

// Every bar, sorted by id (for tests and tools).
const MenuBarEntry* menuBarTable(int* count);

// A built-in picture: the PNG file's bytes as drawn into resources/images/, named by its path
// below that folder ("m.png", "128px/w_w.png").
struct ImageEntry {
    const char16_t* name;
    const unsigned char* data;
    int size;
};

// The picture of that name, or null when there is none.
const ImageEntry* findImage(const char16_t* name);

}  // namespace resources
