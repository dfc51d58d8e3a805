/*
 * Finds a picture by its name, loads it into a surface with an optional mask, and draws it. load
 * picks the source from the name, loadFile or loadResource sets the state, and keepTile then cuts
 * the result to one square if a tile index is set. A download request goes on only from the
 * missing state: it runs load again, and posts a task if that did not bring the picture and this
 * round has not asked yet.
 */
#include "ui/toolkit/ImageRecord.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/core/StringBuffer.h"
#include "platform/core/Utf8.h"
#include "platform/services/CacheFiles.h"
#include "platform/services/SettingsStore.h"
#include "resources/Resources.h"
#include "ui/toolkit/ImageDownloadPoster.h"
#include "ui/toolkit/ImageEnvironment.h"

namespace {

constexpr uint32_t LoadBitmap = Surface::FlagSystemMemory;
constexpr uint32_t LoadMask = Surface::FlagSystemMemory | Surface::FlagAlphaMask;
constexpr int32_t PictureSizeSetting = 26;
constexpr int32_t LoadPicturesSetting = 25;
constexpr int32_t DefaultPictureSize = 200;

// The cache item folder and file name of a hash, as the cache files name their items.
void appendHashedName(StringBuffer& out, uint32_t hash) {
    // A double holds each 32-bit value exactly, so the widening loses nothing of the hash.
    double id = hash;
    out.append(cacheItemFolderName(id));
    out.append(u'/');
    out.append(id);
}

bool isDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

bool isFileNameCharacter(char16_t ch) {
    return isDigit(ch) || (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}

}  // namespace

ImageRecord::ImageRecord(const String& name, const String& kind, int32_t size)
    : m_name(name), m_kind(kind), m_size(size) {}

ImageRecord::~ImageRecord() = default;

int32_t ImageRecord::height() const { return isLoaded() ? m_surface->height() : 0; }

int32_t ImageRecord::width() const { return isLoaded() ? m_surface->width() : 0; }

void ImageRecord::requestDownload(int32_t) { requestDownloadThrough(false); }

void ImageRecord::requestDownloadUrgent(int32_t) { requestDownloadThrough(true); }

void ImageRecord::requestDownloadThrough(bool urgent) {
    if (m_state != ImageStateMissing) {
        return;
    }
    load();
    if (m_state == ImageStateLoaded) {
        return;
    }
    ImageDownloadPoster* poster = ImageEnvironment::downloadPoster();
    // Leaving before the stamp is written keeps this round's ask open in case a poster is set
    // later.
    if (poster == nullptr) {
        return;
    }
    // Every layout asks; the engine hears of a picture once until a refresh or a change of the
    // picture settings gives it a new chance. An urgent request (a screen showing the picture
    // itself) is counted apart, so a layout's earlier ask never keeps it from the queue's front.
    const uint64_t settingsBits = (static_cast<uint64_t>(settings().getInt(PictureSizeSetting)) & 0x7fffffffu) << 1 |
                                  (settings().getBool(LoadPicturesSetting) ? 1u : 0u);
    // The round fills the upper 32 bits and the settings the lower ones: size 200 with loading on
    // gives 200 * 2 + 1 = 401. A change in either part makes a new stamp.
    const uint64_t stamp = static_cast<uint64_t>(ImageEnvironment::requestRound()) << 32 | settingsBits;
    uint64_t& asked = urgent ? m_urgentAskedStamp : m_askedStamp;
    if (stamp == asked) {
        return;
    }
    asked = stamp;
    int32_t type = m_cropped ? CroppedDownloadTask : DownloadTask;
    if (urgent) {
        poster->postUrgent(type, 0, m_size, m_name, String(u"thumb"));
    } else {
        poster->post(type, 0, m_size, m_name, String(u"thumb"));
    }
}

GraphicsResult ImageRecord::draw(Surface& target, int32_t x, int32_t y) {
    if (!isLoaded()) {
        // A picture that is not there draws nothing and still reports success.
        return GRAPHICS_OK;
    }
    if (m_mask != nullptr) {
        DrawFx fx;
        fx.opacityOrTint = 255;
        return target.alphaBlt(x, y, m_surface.get(), nullptr, m_mask.get(), nullptr, Surface::DrawOpacity, &fx);
    }
    return target.blt(x, y, m_surface.get(), nullptr, 0, nullptr);
}

// For hash 12345 and size 200 the name is "45/12345_200.jpg"; size 0 leaves out the "_200" part.
String ImageRecord::remoteFileName(const String& address, int32_t size) {
    StringBuffer name;
    appendHashedName(name, address.hash());
    if (size != 0) {
        name.append(u'_');
        name.append(size);
    }
    name.append(u".jpg");
    return name.toString();
}

void ImageRecord::load() {
    if (m_surface == nullptr) {
        Display* display = ImageEnvironment::display();
        if (display == nullptr) {
            // The state stays as it was, so a new record can still be loaded once a display is
            // set.
            return;
        }
        m_surface = std::make_unique<Surface>(*display);
    }
    if (isRemoteName(m_name)) {
        loadFile(remoteFileName(m_name, m_size), false);
    } else if (m_name.charAt(0) == u'f' && isDigit(m_name.charAt(1))) {
        // The last character names the file: only a letter or digit, never a path character.
        if (!isFileNameCharacter(m_name.charAt(m_name.length() - 1))) {
            m_state = ImageStateFailed;
            return;
        }
        // A name such as "f3_b" gives "3/b.png": the digit is the folder, and what lies between is
        // not used.
        StringBuffer name;
        name.append(m_name.charAt(1));
        name.append(u'/');
        name.append(m_name.charAt(m_name.length() - 1));
        name.append(u".png");
        loadFile(name.toString(), true);
    } else if (m_name.startsWith(u"-")) {
        StringBuffer name;
        // The hash is taken without the dash. Hash 12345 gives "45/12345_-1.jpg", whatever the
        // record's size.
        appendHashedName(name, m_name.substringFrom(1).hash());
        name.append(u"_-1.jpg");
        loadFile(name.toString(), false);
    } else {
        loadResource();
    }
    keepTile();
}

void ImageRecord::loadResource() {
    const resources::ImageEntry* entry = resources::findImage(m_name.text());
    if (entry == nullptr) {
        // An unknown name does not count as missing: a new record stays ImageStateNew, and
        // download requests pass it by.
        return;
    }
    if (m_surface->loadFromMemory(LoadBitmap, entry->data, static_cast<size_t>(entry->size)) < 0) {
        m_state = ImageStateFailed;
        return;
    }
    m_mask = std::make_unique<Surface>(m_surface->display());
    if (m_mask->loadFromMemory(LoadMask, entry->data, static_cast<size_t>(entry->size)) < 0) {
        // The mask is optional: without it the picture still counts as loaded and draw uses a
        // plain blt.
        m_mask.reset();
    }
    m_state = ImageStateLoaded;
}

void ImageRecord::loadFile(const String& relativeName, bool withMask) {
    String folder = cacheFolderPath(m_kind.text());
    // Without a cache folder there is nothing to look at: a relative path would be read below
    // the program's own folder instead.
    if (!folder.startsWith(u"/")) {
        return;
    }
    String path = folder + relativeName;
    struct stat info;
    if (stat(toUtf8(path).c_str(), &info) != 0) {
        // These two errors mean that the file or a folder on its path does not exist, which a
        // download can change. Another error, such as denied access, leaves the state alone.
        if (errno == ENOENT || errno == ENOTDIR) {
            m_state = ImageStateMissing;
        }
        return;
    }
    // An empty file or a folder of that name is a failure, not a missing picture, so later
    // download requests return at once.
    if (info.st_size == 0 || !S_ISREG(info.st_mode)) {
        m_state = ImageStateFailed;
        return;
    }
    GraphicsResult result = m_surface->loadFromFile(LoadBitmap, path.text());
    if (result == E_OUTOFMEMORY) {
        m_state = ImageStateOutOfMemory;
        return;
    }
    if (result < 0) {
        m_state = ImageStateFailed;
        return;
    }
    // A mask left from an earlier load must not be drawn with the new picture.
    m_mask.reset();
    if (withMask) {
        // The same file is read a second time, now for its mask.
        m_mask = std::make_unique<Surface>(m_surface->display());
        if (m_mask->loadFromFile(LoadMask, path.text()) < 0) {
            m_mask.reset();
        }
    }
    m_state = ImageStateLoaded;
}

void ImageRecord::keepTile() {
    if (m_tileIndex < 0 || m_state != ImageStateLoaded) {
        return;
    }
    // Tiles are as wide as the strip is high: in a 600 by 200 strip tile 2 covers x 400 to 600,
    // while tile 3 would end at 800 and fails.
    int32_t side = m_surface->height();
    // Worked out in 64 bits, because the index can come from a name and a large one would overflow
    // the product.
    int64_t left = int64_t{m_tileIndex} * side;
    // A tile past the strip's end is not there: keeping it would read outside the picture.
    if (side <= 0 || left + side > m_surface->width()) {
        m_surface->release();
        m_mask.reset();
        m_state = ImageStateFailed;
        return;
    }
    SurfaceRect from{static_cast<int32_t>(left), 0, static_cast<int32_t>(left + side), side};
    // Replaces the source only after both the create and the copy worked; on failure it still
    // holds the whole strip.
    auto cut = [&](std::unique_ptr<Surface>& source) {
        auto tile = std::make_unique<Surface>(source->display());
        if (tile->create(Surface::FlagSystemMemory, side, side) < 0 ||
            tile->blt(0, 0, source.get(), &from, 0, nullptr) < 0) {
            return false;
        }
        source = std::move(tile);
        return true;
    };
    if (!cut(m_surface)) {
        m_surface->release();
        m_mask.reset();
        m_state = ImageStateOutOfMemory;
        return;
    }
    if (m_mask != nullptr && !cut(m_mask)) {
        // A mask of the whole strip would not line up with the cut tile, so the tile is kept
        // without one.
        m_mask.reset();
    }
}

ImageRecord* createImage(const String& name, int32_t size, const String& kind) {
    // Settled before the record is made, because the size goes into the remote file name and the
    // download task.
    if (size == -1) {
        size = settings().getInt(PictureSizeSetting);
        if (size == 0) {
            size = DefaultPictureSize;
        }
    }
    String fileName = name;
    int32_t tileIndex = -1;
    int space = ImageRecord::isRemoteName(name) ? -1 : name.indexOf(u' ');
    if (space >= 0) {
        fileName = name.left(space);
        tileIndex = name.substringFrom(space + 1).toInt();
    }
    auto* record = new ImageRecord(fileName, kind, size);
    record->setTileIndex(tileIndex);
    record->load();
    // Returned even when nothing was loaded; callers learn that from the state, not from a null
    // pointer.
    return record;
}
