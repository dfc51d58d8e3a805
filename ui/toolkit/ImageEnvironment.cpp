#include "ui/toolkit/ImageEnvironment.h"

#include "platform/app/Application.h"

namespace {

Display* s_display = nullptr;
ImageDownloadPoster* s_poster = nullptr;
Display* s_lastResolved = nullptr;
uint32_t s_generation = 1;

}  // namespace

Display* ImageEnvironment::display() {
    Display* resolved = s_display;
    if (resolved == nullptr) {
        Application* application = Application::instance();
        resolved = application != nullptr ? application->display() : nullptr;
    }
    if (resolved != s_lastResolved) {
        s_lastResolved = resolved;
        ++s_generation;
    }
    return resolved;
}

void ImageEnvironment::setDisplay(Display* display) {
    // A display set again may be a new one at the old address: count it as a change.
    s_display = display;
    ++s_generation;
}

uint32_t ImageEnvironment::displayGeneration() {
    display();
    return s_generation;
}

ImageDownloadPoster* ImageEnvironment::downloadPoster() { return s_poster; }

void ImageEnvironment::setDownloadPoster(ImageDownloadPoster* poster) { s_poster = poster; }
