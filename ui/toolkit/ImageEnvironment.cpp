#include "ui/toolkit/ImageEnvironment.h"

namespace {

Display* s_display = nullptr;
ImageDownloadPoster* s_poster = nullptr;

}  // namespace

Display* ImageEnvironment::display() { return s_display; }

void ImageEnvironment::setDisplay(Display* display) { s_display = display; }

ImageDownloadPoster* ImageEnvironment::downloadPoster() { return s_poster; }

void ImageEnvironment::setDownloadPoster(ImageDownloadPoster* poster) { s_poster = poster; }
