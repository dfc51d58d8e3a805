#pragma once
// Downloaded bodies kept as plain files, one per item, under a cache root in the user's data folder
// or on a storage card: <base>/<title>/Cache/<kind>/<id mod 100>/<id>[_<part>].<extension>.
// FileCache does the accounting and eviction; the image store reads files by name. Callers
// serialise access per kind.
#include "platform/core/String.h"
#include "platform/core/StringBuffer.h"

#include <cstdint>
#include <memory>
#include <string>

// The text thrown when a cache file cannot be written because its folder is missing, which
// typically means a storage card that is not inserted.
extern const char16_t* const CacheWriteFailedText;

// The cache root, plus "/" + kind when a kind is given, ending in "/". The root is resolved once per
// kind group and remembered in the settings; with create set the root and kind folders are made.
// out is left empty when no folder can be named (a card setting that is not a card name).
void cacheFolder(StringBuffer& out, const char16_t* kind, bool create);
String cacheFolderPath(const char16_t* kind);

// The item folder name of an id: the remainder of id / 100, keeping the id's sign ("%.0lf").
String cacheItemFolderName(double id);

// The item file path. The item folder is always created; the root and kind folders when create
// is set. Empty when cacheFolder gives no folder.
String cacheFilePath(const char16_t* kind, const char16_t* extension, double id, int32_t part, bool create);

// Writes the bytes (base64-decoded first when base64 is set) to the item file through a temp
// file in the same folder that is renamed over it, so a file is either whole or absent. length
// becomes the number of bytes written, 0 on any failure; empty data still writes an empty file.
// Throws CacheWriteFailedText when the folder is missing. Returns the relative name
// kind + "//" + (id mod 100) + "/" + id + ".png", whatever the extension and part.
String writeCacheFile(const char16_t* kind, const char16_t* extension, bool base64, double id, int32_t part,
                      const uint8_t* bytes, int32_t& length);

// Writes one item file piece by piece: the bytes go to a temp file in the item's folder, and
// finish() syncs it and renames it over the item file, so the file is either whole or absent.
// A writer destroyed before finish(), or whose write or finish failed, leaves no temp file.
class CacheFileWriter {
public:
    // Throws CacheWriteFailedText when the folder is missing or no temp file can be made.
    CacheFileWriter(const char16_t* kind, const char16_t* extension, double id, int32_t part);
    ~CacheFileWriter();
    CacheFileWriter(const CacheFileWriter&) = delete;
    CacheFileWriter& operator=(const CacheFileWriter&) = delete;

    // False (and the temp file gone) when the bytes cannot be written.
    bool write(const uint8_t* bytes, std::size_t length);
    // True once the item file holds every byte written.
    bool finish();
    int64_t written() const { return m_written; }

private:
    void discard();

    std::string m_target;
    std::string m_temp;
    int m_fd = -1;
    int64_t m_written = 0;
};

// Without exists: the file's text decoded from UTF-8, or null when it cannot be opened. With
// exists: sets it to whether the file opens and returns null.
std::unique_ptr<StringBuffer> readCacheFile(const char16_t* kind, const char16_t* extension, double id, int32_t part,
                                            bool* exists = nullptr);

void deleteCacheFile(const char16_t* kind, const char16_t* extension, double id, int32_t part);

// Deletes everything in the kind's folder whose name does not start with ".": files and links
// are unlinked, item folders emptied and removed. Symbolic links are never followed.
void clearCacheFolder(const char16_t* kind);

// Deletes every entry of the folder that is not a directory; a link is removed, not followed.
void deleteFilesIn(const String& folder);
