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

}  // namespace resources
