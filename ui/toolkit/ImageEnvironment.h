#pragma once
// What the image store needs from the running program: the display its surfaces are made on and
// the poster of download tasks. The display is the application's unless one is set (tests set
// their own); without a display no picture loads, without a poster download requests are dropped.
#include <cstdint>

class Display;
class ImageDownloadPoster;

class ImageEnvironment {
public:
    static Display* display();
    static void setDisplay(Display* display);
    // Moves on whenever the display pictures are made on changes. Pictures kept beyond one
    // screen (the image cache, the shared strips) remember the value they were made under and are
    // made again when it moved on: their surfaces belong to the display they were made on.
    static uint32_t displayGeneration();

    static ImageDownloadPoster* downloadPoster();
    // While a poster is set the store follows the running engine: each finished refresh starts a
    // new request round.
    static void setDownloadPoster(ImageDownloadPoster* poster);

    // A missing picture is asked for once per round: a record that asked stays quiet (it still
    // looks for its file) until the next refresh, or until the picture settings change.
    static uint32_t requestRound();
    static void startRequestRound();
};
