#pragma once
// What the image store needs from the running program: the display its surfaces are made on and
// the poster of download tasks. The display is the application's unless one is set (tests set
// their own); without a display no picture loads, without a poster download requests are dropped.
class Display;
class ImageDownloadPoster;

class ImageEnvironment {
public:
    static Display* display();
    static void setDisplay(Display* display);

    static ImageDownloadPoster* downloadPoster();
    static void setDownloadPoster(ImageDownloadPoster* poster);
};
