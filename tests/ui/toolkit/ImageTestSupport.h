#pragma once
// An open display for the image store tests, with a recorder in place of the engine's download
// tasks and helpers that put files where the engine would store downloads.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/core/String.h"
#include "platform/core/Utf8.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Surface.h"
#include "platform/services/CacheFiles.h"
#include "resources/Resources.h"
#include "ui/toolkit/ImageDownloadPoster.h"
#include "ui/toolkit/ImageEnvironment.h"

struct PostedDownload {
    int32_t type;
    double id1;
    double id2;
    std::u16string text1;
    std::u16string text2;
    bool urgent;
};

class RecordingPoster : public ImageDownloadPoster {
public:
    void post(int32_t type, double id1, double id2, const String& text1, const String& text2) override {
        posted.push_back({type, id1, id2, text1.text(), text2.text(), false});
    }
    void postUrgent(int32_t type, double id1, double id2, const String& text1, const String& text2) override {
        posted.push_back({type, id1, id2, text1.text(), text2.text(), true});
    }
    std::vector<PostedDownload> posted;
};

class ImageStoreFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isOpen());
        ASSERT_EQ(screen.setOrientation(1), 0);
        ASSERT_EQ(screen.createDib(0, 64, 64), 0);
        ImageEnvironment::setDisplay(&display);
        ImageEnvironment::setDownloadPoster(&poster);
    }
    void TearDown() override {
        ImageEnvironment::setDownloadPoster(nullptr);
        ImageEnvironment::setDisplay(nullptr);
    }

    // Writes bytes to the file below the thumbnail cache folder, making its item folder.
    static void writeCacheBytes(const String& relativeName, const void* data, size_t size) {
        std::string path = toUtf8(cacheFolderPath(u"thumb") + relativeName);
        std::string folder = path.substr(0, path.rfind('/'));
        mkdir(folder.c_str(), 0700);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0) << path;
        if (size > 0) {
            ASSERT_EQ(write(fd, data, size), static_cast<ssize_t>(size));
        }
        close(fd);
    }

    // A real picture for cache files: the built-in placeholder thumbnail (70 x 52).
    static const resources::ImageEntry& samplePicture() { return *resources::findImage(u"n70.png"); }

    static std::vector<uint16_t> pixelsOf(const Surface& s, int32_t left, int32_t top, int32_t w, int32_t h) {
        std::vector<uint16_t> out;
        for (int32_t y = top; y < top + h; ++y) {
            for (int32_t x = left; x < left + w; ++x) {
                out.push_back(s.pixel(x, y));
            }
        }
        return out;
    }

    Display display;
    DisplaySurface screen{display};
    RecordingPoster poster;
};
