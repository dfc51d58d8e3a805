#include "ui/toolkit/ImageEnvironment.h"

#include "platform/app/Application.h"

namespace {

Display* s_display = nullptr;
ImageDownloadPoster* s_poster = nullptr;

}  // namespace

Display* ImageEnvironment::display() {
    if (s_display != nullptr) {
        return s_display;
    }
    Application* application = Application::instance();
    return application != nullptr ? application->display() : nullptr;
}

void ImageEnvironment::setDisplay(Display* display) { s_display = display; }

ImageDownloadPoster* ImageEnvironment::downloadPoster() { return s_poster; }

void ImageEnvironment::setDownloadPoster(ImageDownloadPoster* poster) { s_poster = poster; }
