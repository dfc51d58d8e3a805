#pragma once
// A picture as loaded from the built-in resources or from a cache file: its RGB565 surface, an
// optional grey mask to draw through, and the state of its last load. The image cache, sprite
// tiles and strips are made of records; a record that is not on the device yet asks the engine
// for it and picks the file up on a later request.
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/core/String.h"
#include "platform/graphics/Surface.h"
#include "ui/toolkit/Image.h"
#include "ui/toolkit/ImageState.h"

class ImageRecord final : public Image {
public:
    // Download task types: a picture, and a cropped variant of one.
    static constexpr int32_t DownloadTask = 48;
    static constexpr int32_t CroppedDownloadTask = 51;

    ImageRecord(const String& name, const String& kind, int32_t size);
    ~ImageRecord() override;

    int32_t height() const override;
    int32_t width() const override;
    // Only a missing picture is asked for: it is first looked for again, and the engine is asked
    // only when the file is still not there: once per request round and picture settings, for
    // the layouts' requests and the urgent ones each.
    void requestDownload(int32_t argument) override;
    void requestDownloadUrgent(int32_t argument) override;
    bool isLoaded() const override { return m_state == ImageStateLoaded; }
    bool isRemote() const override { return isRemoteName(m_name); }
    // A remote address, as loading and the download requests tell them.
    static bool isRemoteName(const String& name) { return name.startsWith(u"http"); }
    GraphicsResult draw(Surface& target, int32_t x, int32_t y) override;

    // Loads the picture the name points at: a remote address or a "-" name from the kind's cache
    // folder, an "f" name from its own file there, anything else from the built-in pictures.
    // With a tile index set, only that square tile is kept.
    void load();

    void setCropped(bool cropped) { m_cropped = cropped; }
    void setTileIndex(int32_t index) { m_tileIndex = index; }

    const String& name() const { return m_name; }
    const String& kind() const { return m_kind; }
    int32_t size() const { return m_size; }
    bool isCropped() const { return m_cropped; }
    ImageState state() const { return m_state; }
    int32_t tileIndex() const { return m_tileIndex; }
    Surface* surface() const { return m_surface.get(); }
    Surface* mask() const { return m_mask.get(); }

    // Tiles cut from this record count themselves here; the last one to go deletes the record.
    void addTileReference() { m_tileReferences.fetch_add(1); }
    // The count left after this release.
    int32_t releaseTileReference() { return m_tileReferences.fetch_sub(1) - 1; }
    int32_t tileReferences() const { return m_tileReferences.load(); }

    // The file a remote address is kept in, relative to the cache kind's folder:
    // (hash mod 100) "/" hash ["_" size] ".jpg". The engine stores downloads under this name.
    static String remoteFileName(const String& address, int32_t size);

private:
    void loadResource();
    void loadFile(const String& relativeName, bool withMask);
    void keepTile();
    void requestDownloadThrough(bool urgent);

    String m_name;
    String m_kind;
    int32_t m_size;
    std::unique_ptr<Surface> m_surface;
    std::unique_ptr<Surface> m_mask;
    bool m_cropped = false;
    ImageState m_state = ImageStateNew;
    int32_t m_tileIndex = -1;
    std::atomic<int32_t> m_tileReferences{0};
    // The request round and picture settings of the last download asked for; 0: never asked.
    uint64_t m_askedStamp = 0;
    uint64_t m_urgentAskedStamp = 0;
};

// A new record of the name, loaded. Size -1 means the picture-size setting (200 when that is 0).
// A built-in or cached name with a space names a square tile: "m.png 1" is tile 1 of "m.png". A
// remote address is kept whole, spaces and all.
ImageRecord* createImage(const String& name, int32_t size, const String& kind);
