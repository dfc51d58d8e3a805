/*
 * Checks how a picture name and size turn into a shared image: which file or built-in resource is
 * read, when the result has a mask, and how it is drawn. Names go through the ImageCache
 * singleton, which hands out counted ImageHolder copies; direct sprites and strip splitting leave
 * its count alone or bypass the name lookup with a tile. Pictures at remote addresses that are not
 * on disk end in download requests, which the fixture's poster records instead of an engine
 * running them. Several tests depend on order, such as writing a cache file before the lookup, or
 * after it to imitate a finished download.
 */
#include <gtest/gtest.h>

#include "platform/core/StringBuffer.h"
#include "platform/services/SettingsStore.h"
#include "tests/ui/toolkit/ImageTestSupport.h"
#include "ui/toolkit/ImageCache.h"
#include "ui/toolkit/ImageRecord.h"
#include "ui/toolkit/ImageTile.h"

namespace {

// Setting numbers for settings(). Some tests below write 25 and 26 as plain literals, so a new
// number here has to be changed there too.
constexpr int32_t LoadPictures = 25;
constexpr int32_t PictureSize = 26;

// The cast gives null for an image of another type, and most callers dereference the result
// unchecked. Use it only where the image is known to be a record; strip tiles are cast to
// ImageTile and reached through record().
ImageRecord* recordOf(const ImageHolder& holder) { return dynamic_cast<ImageRecord*>(holder.image()); }

using ImageStore = ImageStoreFixture;

// Both holders stay alive to the end, so the second lookup has to return the first one's image and
// the holder count covers both of them.
TEST_F(ImageStore, BuiltInPictureLoadsOnceWithItsMask) {
    ImageHolder first = ImageCache::instance().imageFor(u"m.png", -1);
    ImageHolder second = ImageCache::instance().imageFor(u"m.png", -1);
    ASSERT_NE(first.image(), nullptr);
    EXPECT_EQ(first.image(), second.image());
    EXPECT_EQ(ImageCache::instance().count(), 1);
    ImageRecord* record = recordOf(first);
    EXPECT_EQ(record->state(), ImageStateLoaded);
    EXPECT_EQ(record->kind(), String(u"thumb"));
    EXPECT_EQ(record->size(), 200);  // the picture-size setting is 0 by default
    EXPECT_NE(record->mask(), nullptr);
    EXPECT_TRUE(first.isLoaded());
    EXPECT_FALSE(first.isRemote());
    EXPECT_EQ(first.width(), 32);
    EXPECT_EQ(first.height(), 16);
    // The cache, first and second.
    EXPECT_EQ(first.image()->holderCount(), 3);
}

// A size of -1 is replaced by the setting, while an explicit size is kept. The size belongs to the
// cache key, so one address at 120 and at 64 gives two images.
TEST_F(ImageStore, PictureSizeComesFromTheSettingWhenAskedForMinusOne) {
    settings().setInt(PictureSize, 120, nullptr, 0);
    ImageHolder holder = ImageCache::instance().imageFor(u"http://pics.test/a.jpg", -1);
    EXPECT_EQ(recordOf(holder)->size(), 120);
    ImageHolder sized = ImageCache::instance().imageFor(u"http://pics.test/a.jpg", 64);
    EXPECT_EQ(recordOf(sized)->size(), 64);
    EXPECT_NE(holder.image(), sized.image());
}

// A space and a number after a built-in name select a tile and are cut from the stored name. Tiles
// are squares as high as the strip: m.png is 32 by 16, so tile 1 starts at x = 1 * 16 = 16, and
// its mask is cut at the same place.
TEST_F(ImageStore, TileNameKeepsOneSquareOfTheStrip) {
    ImageHolder strip = ImageCache::instance().imageFor(u"m.png", -1);
    ImageHolder tile = ImageCache::instance().imageFor(u"m.png 1", -1);
    ASSERT_TRUE(tile.isLoaded());
    EXPECT_EQ(tile.width(), 16);
    EXPECT_EQ(tile.height(), 16);
    ImageRecord* record = recordOf(tile);
    EXPECT_EQ(record->name(), String(u"m.png"));
    EXPECT_EQ(record->tileIndex(), 1);
    EXPECT_EQ(pixelsOf(*record->surface(), 0, 0, 16, 16), pixelsOf(*recordOf(strip)->surface(), 16, 0, 16, 16));
    ASSERT_NE(record->mask(), nullptr);
    EXPECT_EQ(pixelsOf(*record->mask(), 0, 0, 16, 16), pixelsOf(*recordOf(strip)->mask(), 16, 0, 16, 16));
}

// The 32 pixel strip holds tiles 0 and 1. Tile 2 would start at x = 32, the strip's right edge, so
// the state is Failed even though the name m.png itself is known.
TEST_F(ImageStore, TilePastTheEndOfTheStripIsNotLoaded) {
    ImageHolder tile = ImageCache::instance().imageFor(u"m.png 2", -1);
    EXPECT_FALSE(tile.isLoaded());
    EXPECT_EQ(recordOf(tile)->state(), ImageStateFailed);
    EXPECT_EQ(tile.width(), 0);
}

// An unknown built-in name stays New, unlike a bad tile or a bad cache file, which become Failed.
// Callers still get a non-null image, so drawing it has to succeed without touching the target.
TEST_F(ImageStore, UnknownBuiltInNameNeverLoadsDrawsNothingAndAsksForNothing) {
    ImageHolder holder = ImageCache::instance().imageFor(u"no-such.png", -1);
    ASSERT_NE(holder.image(), nullptr);
    EXPECT_EQ(recordOf(holder)->state(), ImageStateNew);
    EXPECT_EQ(holder.width(), 0);
    EXPECT_EQ(holder.height(), 0);
    Surface target(display);
    ASSERT_EQ(target.create(Surface::FlagSystemMemory | Surface::FlagClear, 8, 8), 0);
    // Taken before the draw, because a result of GRAPHICS_OK alone would not show whether pixels
    // were changed.
    std::vector<uint16_t> before = pixelsOf(target, 0, 0, 8, 8);
    EXPECT_EQ(holder.image()->draw(target, 0, 0), GRAPHICS_OK);
    EXPECT_EQ(pixelsOf(target, 0, 0, 8, 8), before);
    holder.requestDownloadIfAllowed(0);
    holder.requestDownloadAltIfAllowed(0);
    EXPECT_TRUE(poster.posted.empty());
}

// The display has to be taken away before the lookup. The same name loads in the other tests, so
// the missing display is the only difference.
TEST_F(ImageStore, WithoutADisplayNothingLoads) {
    ImageEnvironment::setDisplay(nullptr);
    ImageHolder holder = ImageCache::instance().imageFor(u"m.png", -1);
    EXPECT_FALSE(holder.isLoaded());
    EXPECT_EQ(holder.width(), 0);
}

TEST_F(ImageStore, DrawingCopiesThePictureThroughItsMask) {
    ImageHolder holder = ImageCache::instance().imageFor(u"n70.png", -1);
    ASSERT_TRUE(holder.isLoaded());
    Surface target(display);
    // Large enough that nothing is clipped: the 70 by 52 picture drawn at 5, 3 ends at 75, 55.
    ASSERT_EQ(target.create(Surface::FlagSystemMemory, 80, 60), 0);
    ASSERT_EQ(holder.image()->draw(target, 5, 3), GRAPHICS_OK);
    // The placeholder is opaque, so what lands is the picture itself.
    EXPECT_EQ(pixelsOf(target, 5, 3, 70, 52), pixelsOf(*recordOf(holder)->surface(), 0, 0, 70, 52));
}

// Sizes 0, 1, 2 and so on make a separate key each for one name. The name has no picture, which
// shows that images that never loaded take up room in the cache as well.
TEST_F(ImageStore, LeastRecentlyUsedKeyIsEvictedPastOneHundred) {
    ImageCache& cache = ImageCache::instance();
    ImageHolder oldest = cache.imageFor(u"missing.png", 0);
    ImageHolder second = cache.imageFor(u"missing.png", 1);
    for (int32_t size = 2; size < ImageCache::Capacity; ++size) {
        cache.imageFor(u"missing.png", size);
    }
    EXPECT_EQ(cache.count(), ImageCache::Capacity);
    // Using the oldest moves it to the newest end, so the next addition evicts the second.
    EXPECT_EQ(cache.imageFor(u"missing.png", 0).image(), oldest.image());
    cache.imageFor(u"missing.png", 1000);
    EXPECT_EQ(cache.count(), ImageCache::Capacity);
    // The cache's holder and the local one. A count of 1 here would mean that the recently used
    // key had been evicted.
    EXPECT_EQ(oldest.image()->holderCount(), 2);
    EXPECT_EQ(second.image()->holderCount(), 1);  // only our copy is left
    EXPECT_EQ(cache.imageFor(u"missing.png", 0).image(), oldest.image());
    // The evicted key gets a new image. Because second still holds the old one, its address cannot
    // be reused, which keeps the pointer comparison meaningful.
    EXPECT_NE(cache.imageFor(u"missing.png", 1).image(), second.image());
}

// One way of asking for a remote picture: cropped selects the cache lookup, urgent selects the
// request method, and task is the number the poster should receive.
struct RemoteCase {
    const char* label;
    bool cropped;
    bool urgent;
    int32_t task;
};

// GoogleTest finds this overload by argument type and prints the label in failure messages instead
// of the raw bytes of the struct.
void PrintTo(const RemoteCase& c, std::ostream* os) { *os << c.label; }

class RemotePicture : public ImageStoreFixture, public ::testing::WithParamInterface<RemoteCase> {};

TEST_P(RemotePicture, MissingFileIsAskedForOnceAllowed) {
    const RemoteCase& c = GetParam();
    String url(u"http://pics.test/story/1.jpg");
    ImageHolder holder = c.cropped ? ImageCache::instance().croppedImageFor(url, 90)
                                   : ImageCache::instance().imageFor(url, 90);
    EXPECT_TRUE(holder.isRemote());
    EXPECT_FALSE(holder.isLoaded());
    EXPECT_EQ(recordOf(holder)->state(), ImageStateMissing);

    // With pictures switched off neither kind of ask posts anything, and these refused asks must
    // not use up the one that is posted once the setting is on.
    settings().setBool(LoadPictures, false, nullptr, 0);
    holder.requestDownloadIfAllowed(0);
    holder.requestDownloadAltIfAllowed(0);
    EXPECT_TRUE(poster.posted.empty());

    settings().setBool(LoadPictures, true, nullptr, 0);
    auto ask = [&] {
        if (c.urgent) {
            holder.requestDownloadAltIfAllowed(0);
        } else {
            holder.requestDownloadIfAllowed(0);
        }
    };
    // Every layout (or every rebuild of a screen) asks; the engine hears of it once.
    for (int layout = 0; layout < 5; ++layout) ask();
    ASSERT_EQ(poster.posted.size(), 1u);
    const PostedDownload& task = poster.posted[0];
    EXPECT_EQ(task.type, c.task);
    EXPECT_EQ(task.id1, 0);
    EXPECT_EQ(task.id2, 90);
    EXPECT_EQ(task.text1, u"http://pics.test/story/1.jpg");
    EXPECT_EQ(task.text2, u"thumb");
    EXPECT_EQ(task.urgent, c.urgent);

    // A download that failed is asked for again after the next refresh, once.
    ImageEnvironment::startRequestRound();
    // Asks come in pairs from here on: the first may post and the second must not, so the total
    // grows by exactly one, from 1 to 2 and then from 2 to 3.
    ask();
    ask();
    EXPECT_EQ(poster.posted.size(), 2u);
    // And when the picture settings change.
    const int32_t size = settings().getInt(26);
    // Only the change matters, not the new value: this holder was looked up with an explicit size
    // of 90.
    settings().setInt(26, size + 10, nullptr, 0);
    ask();
    ask();
    EXPECT_EQ(poster.posted.size(), 3u);
    settings().setInt(26, size, nullptr, 0);
}

// Ordinary and urgent asks are remembered separately. The ordinary one posts, the first urgent one
// posts as well, and the second urgent one is dropped, which makes two posts in all.
TEST_F(ImageStore, AnUrgentAskIsNotHeldBackByALayoutsEarlierAsk) {
    settings().setBool(LoadPictures, true, nullptr, 0);
    ImageHolder holder = ImageCache::instance().imageFor(String(u"http://pics.test/story/2.jpg"), 90);
    holder.requestDownloadIfAllowed(0);
    holder.requestDownloadAltIfAllowed(0);
    holder.requestDownloadAltIfAllowed(0);
    ASSERT_EQ(poster.posted.size(), 2u);
    EXPECT_FALSE(poster.posted[0].urgent);
    EXPECT_TRUE(poster.posted[1].urgent);
}

// The task number follows cropping alone, 48 or 51; urgency changes only which poster method is
// called. Labels become part of the test names, so GoogleTest needs them unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Tasks, RemotePicture,
                         ::testing::Values(RemoteCase{"Plain", false, false, 48}, RemoteCase{"Urgent", false, true, 48},
                                           RemoteCase{"Cropped", true, false, 51},
                                           RemoteCase{"CroppedUrgent", true, true, 51}),
                         [](const auto& info) { return std::string(info.param.label); });

// The file appears after the lookup has already found it missing. The next request has to look at
// the disk again and load the picture rather than post a download.
TEST_F(ImageStore, DownloadedFileIsPickedUpByTheNextRequest) {
    String url(u"http://pics.test/story/2.jpg");
    ImageHolder holder = ImageCache::instance().imageFor(url, 90);
    ASSERT_EQ(recordOf(holder)->state(), ImageStateMissing);
    // The engine stores the download through the cache files under the address's hash and size.
    String stored = cacheFilePath(u"thumb", u"jpg", url.hash(), 90, true);
    // The path used for storing and the one used for reading come from different functions. If
    // they disagreed, a download would land where the record never looks.
    EXPECT_EQ(stored, cacheFolderPath(u"thumb") + ImageRecord::remoteFileName(url, 90));
    writeCacheBytes(ImageRecord::remoteFileName(url, 90), samplePicture().data, samplePicture().size);

    holder.requestDownloadIfAllowed(0);
    EXPECT_TRUE(poster.posted.empty());
    EXPECT_TRUE(holder.isLoaded());
    EXPECT_EQ(holder.width(), 70);
    EXPECT_EQ(recordOf(holder)->mask(), nullptr);
    // Once loaded, further requests do nothing.
    holder.requestDownloadIfAllowed(0);
    EXPECT_TRUE(poster.posted.empty());
}

// The name is the item folder, a slash and the hash, with no size part. The ending is .jpg even
// though the address ends in .png.
TEST_F(ImageStore, RemoteFileNameLeavesOutASizeOfZero) {
    String url(u"http://pics.test/x.png");
    StringBuffer expected;
    expected.append(cacheItemFolderName(url.hash()));
    expected.append(u'/');
    // The hash is appended as a double, so its text follows StringBuffer's number formatting; the
    // expected name has to be built the same way.
    expected.append(static_cast<double>(url.hash()));
    expected.append(u".jpg");
    EXPECT_EQ(ImageRecord::remoteFileName(url, 0), expected.toString());
}

struct BadFileCase {
    const char* label;
    std::string bytes;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.label; }

class BadCacheFile : public ImageStoreFixture, public ::testing::WithParamInterface<BadFileCase> {};

// A file that exists but cannot be decoded gives Failed, where an absent one gives Missing. Failed
// leads to no download request, so a bad file is not fetched over and over.
TEST_P(BadCacheFile, FailsWithoutAskingAgain) {
    String url(u"http://pics.test/bad.jpg");
    writeCacheBytes(ImageRecord::remoteFileName(url, 40), GetParam().bytes.data(), GetParam().bytes.size());
    ImageHolder holder = ImageCache::instance().imageFor(url, 40);
    EXPECT_EQ(recordOf(holder)->state(), ImageStateFailed);
    EXPECT_EQ(holder.width(), 0);
    holder.requestDownloadIfAllowed(0);
    EXPECT_TRUE(poster.posted.empty());
}

// The truncated case passes its length because the text contains zero bytes, where a plain C
// string would end. Its 16 bytes are the 8 byte PNG signature, a 4 byte chunk length and the 4
// byte type, with no chunk data after them.
INSTANTIATE_TEST_SUITE_P(Files, BadCacheFile,
                         ::testing::Values(BadFileCase{"Empty", ""}, BadFileCase{"NotAPicture", "not a picture"},
                                           BadFileCase{"TruncatedPng", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ImageStore, FolderInPlaceOfTheFileFails) {
    String url(u"http://pics.test/folder.jpg");
    std::string path = toUtf8(cacheFolderPath(u"thumb") + ImageRecord::remoteFileName(url, 40));
    std::string item = path.substr(0, path.rfind('/'));
    // mkdir makes one level at a time, so the item folder comes first and then a folder under the
    // picture's own name. The assertion also requires that the item folder does not exist yet.
    ASSERT_EQ(mkdir(item.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ImageHolder holder = ImageCache::instance().imageFor(url, 40);
    EXPECT_EQ(recordOf(holder)->state(), ImageStateFailed);
}

TEST_F(ImageStore, FeedIconNameReadsItsOwnFileWithAMask) {
    // "f" and a digit: the second and the last character name the file.
    writeCacheBytes(u"4/9.png", samplePicture().data, samplePicture().size);
    ImageHolder holder = ImageCache::instance().imageFor(u"f4-icon-9", -1);
    ASSERT_TRUE(holder.isLoaded());
    EXPECT_NE(recordOf(holder)->mask(), nullptr);
    EXPECT_FALSE(holder.isRemote());
    // Reads as 5/x.png, which was not written. An absent icon file is Missing, whereas an unknown
    // built-in name stays New.
    ImageHolder absent = ImageCache::instance().imageFor(u"f5x", -1);
    EXPECT_EQ(recordOf(absent)->state(), ImageStateMissing);
}

// The name's kind decides how it is read: a remote address keeps its spaces (no tile is cut from
// it) and is remote wherever it is asked about; only a letter or digit names an "f" file.
TEST_F(ImageStore, NamesAreToldApartTheSameWayWhenLoadingAndAsking) {
    settings().setBool(25, true, nullptr, 0);
    ImageHolder spaced = ImageCache::instance().imageFor(u"http://pics.test/my photo.jpg", 90);
    ImageRecord* record = recordOf(spaced);
    EXPECT_EQ(std::u16string(record->name().text()), u"http://pics.test/my photo.jpg");
    // -1 means that no tile was selected; the space in a built-in name such as "m.png 1" would
    // have started a tile number.
    EXPECT_EQ(record->tileIndex(), -1);
    EXPECT_TRUE(spaced.isRemote());
    EXPECT_EQ(record->state(), ImageStateMissing);
    spaced.requestDownloadIfAllowed(0);
    ASSERT_EQ(poster.posted.size(), 1u);
    EXPECT_EQ(poster.posted[0].text1, u"http://pics.test/my photo.jpg");

    // Starting with "ht" alone is a built-in name, not an address.
    ImageHolder builtIn = ImageCache::instance().imageFor(u"htbuiltin.png", -1);
    EXPECT_FALSE(builtIn.isRemote());
    EXPECT_EQ(recordOf(builtIn)->state(), ImageStateNew);

    // The last character becomes the file's name, and here it is a slash or a dot, which the
    // lookup refuses. Asking for these adds no post, so the total stays at the one made for the
    // spaced address.
    for (const char16_t* bad : {u"f4/", u"f4.", u"f4-icon-."}) {
        ImageHolder holder = ImageCache::instance().imageFor(bad, -1);
        EXPECT_EQ(recordOf(holder)->state(), ImageStateFailed) << toUtf8(String(bad));
        holder.requestDownloadIfAllowed(0);
    }
    EXPECT_EQ(poster.posted.size(), 1u);
}

// The dash is dropped and the rest is hashed. The requested -1 goes into the file name as it is,
// "_-1.jpg", and is not replaced by the picture-size setting.
TEST_F(ImageStore, DashNameReadsTheHashedFileOfTheRest) {
    String rest(u"story-42");
    StringBuffer relative;
    relative.append(cacheItemFolderName(rest.hash()));
    relative.append(u'/');
    relative.append(static_cast<double>(rest.hash()));
    relative.append(u"_-1.jpg");
    writeCacheBytes(relative.toString(), samplePicture().data, samplePicture().size);
    ImageHolder holder = ImageCache::instance().imageFor(u"-story-42", -1);
    EXPECT_TRUE(holder.isLoaded());
    EXPECT_EQ(recordOf(holder)->mask(), nullptr);
}

TEST_F(ImageStore, HoldersShareAndReleaseTheirImage) {
    ImageHolder empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.width(), 0);
    EXPECT_FALSE(empty.isLoaded());
    EXPECT_FALSE(empty.isRemote());
    empty.requestDownloadIfAllowed(0);

    // A name without a tile number leaves the holder empty; the two-argument form below is the one
    // that loads.
    ImageHolder named(String(u"m.png"));
    EXPECT_TRUE(named.isEmpty());

    ImageHolder sprite(u"m.png", 0);
    ASSERT_TRUE(sprite.isLoaded());
    EXPECT_EQ(sprite.width(), 16);
    EXPECT_EQ(recordOf(sprite)->size(), 200);
    EXPECT_EQ(ImageCache::instance().count(), 0);  // sprites are not cached
    // A plain pointer that adds no holder. It stays valid because sprite keeps the image alive
    // past the inner block.
    Image* image = sprite.image();
    {
        ImageHolder copy(sprite);
        ImageHolder assigned;
        assigned = copy;
        EXPECT_EQ(image->holderCount(), 3);
        // Assigning a holder to itself, or giving it the image it already has, must leave the
        // count at 3: sprite, copy and assigned.
        assigned = assigned;
        assigned.assign(image);
        EXPECT_EQ(image->holderCount(), 3);
    }
    EXPECT_EQ(image->holderCount(), 1);
}

// Two tiles over 32 pixels are 16 wide each. They refer to one record, so the strip is loaded
// once, and that record has an empty kind where cached pictures have "thumb".
TEST_F(ImageStore, StripSplitsIntoTilesThatShareOneRecord) {
    ImageHolderArray halves;
    splitImageStrip(halves, u"m.png", 2);
    ASSERT_EQ(halves.count(), 2);
    auto* left = dynamic_cast<ImageTile*>(halves.get(0).image());
    auto* right = dynamic_cast<ImageTile*>(halves.get(1).image());
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->record(), right->record());
    EXPECT_EQ(left->record()->tileReferences(), 2);
    EXPECT_TRUE(left->record()->kind().isEmpty());
    // The rectangle holds edges, not a size: left 16, top 0, right 32, bottom 16.
    EXPECT_EQ(right->rect(), (SurfaceRect{16, 0, 32, 16}));
    EXPECT_TRUE(right->isLoaded());
    EXPECT_FALSE(right->isRemote());

    Surface target(display);
    ASSERT_EQ(target.create(Surface::FlagSystemMemory | Surface::FlagClear, 20, 20), 0);
    ASSERT_EQ(right->draw(target, 2, 2), GRAPHICS_OK);
    Surface expected(display);
    ASSERT_EQ(expected.create(Surface::FlagSystemMemory | Surface::FlagClear, 20, 20), 0);
    // The same square reached by the other route, a cached record cut by its name. Both targets
    // start cleared, so the pixels around the tile can be compared too.
    ImageHolder tileOne = ImageCache::instance().imageFor(u"m.png 1", -1);
    ASSERT_EQ(tileOne.image()->draw(expected, 2, 2), GRAPHICS_OK);
    EXPECT_EQ(pixelsOf(target, 0, 0, 20, 20), pixelsOf(expected, 0, 0, 20, 20));

    ImageHolderArray squares;
    // A tile count of 0 asks for squares as wide as the strip is high, here eight of 30 by 30.
    splitImageStrip(squares, u"240px/w_w.png", 0);
    ASSERT_EQ(squares.count(), 8);
    EXPECT_EQ(squares.get(7).width(), 30);
    EXPECT_EQ(squares.get(7).height(), 30);
}

TEST_F(ImageStore, StripWithoutTilesLeavesTheArrayEmpty) {
    ImageHolderArray tiles;
    splitImageStrip(tiles, u"no-such.png", 2);
    EXPECT_EQ(tiles.count(), 0);
    // 32 / 64 is 0 in whole pixels, and a tile width of 0 would never advance along the strip, so
    // no tiles are made.
    splitImageStrip(tiles, u"m.png", 64);  // narrower than its tile count
    EXPECT_EQ(tiles.count(), 0);
}

// The division's remainder gets a tile of its own, so the array can hold more tiles than were
// asked for. The last one would run from 69 to 92 but is cut at 70, leaving a width of 1 that must
// still draw.
TEST_F(ImageStore, LastTileOfAnUnevenStripStopsAtItsEdge) {
    ImageHolderArray tiles;
    splitImageStrip(tiles, u"n70.png", 3);  // 70 / 3 = 23: tiles at 0, 23, 46 and a last one at 69
    ASSERT_EQ(tiles.count(), 4);
    EXPECT_EQ(tiles.get(3).width(), 1);
    Surface target(display);
    ASSERT_EQ(target.create(Surface::FlagSystemMemory, 30, 60), 0);
    EXPECT_EQ(tiles.get(3).image()->draw(target, 0, 0), GRAPHICS_OK);
}

}  // namespace
