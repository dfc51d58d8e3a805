/*
 * Holds the process-wide display and download poster, with two counters that let other code notice
 * a change by comparing a remembered number. The generation rises when the display changes or is
 * set; the request round rises when the engine reports a refresh task done. Setting a poster also
 * attaches the listener for that event, and a null poster detaches it.
 */
#include "ui/toolkit/ImageEnvironment.h"

#include "data/engine/Engine.h"
#include "data/engine/EngineEvent.h"
#include "data/engine/EngineListener.h"
#include "data/engine/EngineTask.h"
#include "platform/app/Application.h"

namespace {

Display* s_display = nullptr;
ImageDownloadPoster* s_poster = nullptr;
// Only compared, not dereferenced, so it may outlast the display it points to.
Display* s_lastResolved = nullptr;
uint32_t s_generation = 1;
uint32_t s_requestRound = 1;

class RefreshFollower final : public EngineListener {
public:
    void onEngineEvent(const EngineEvent& event) override {
        if (event.kind == EventDone && event.code == TaskRefresh) ImageEnvironment::startRequestRound();
    }
    void onEngineMessage(int32_t, const String&) override {}

    Engine* engine = nullptr;
};

// Never destroyed: the engine may hold it until the poster is taken out.
RefreshFollower& refreshFollower() {
    static auto* follower = new RefreshFollower();
    return *follower;
}

}  // namespace

Display* ImageEnvironment::display() {
    Display* resolved = s_display;
    if (resolved == nullptr) {
        Application* application = Application::instance();
        resolved = application != nullptr ? application->display() : nullptr;
    }
    // After setDisplay has raised the counter, this can raise it again for the same switch, so
    // compare generations for equality only.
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
    // Called for its side effect: resolving the display may raise the counter.
    display();
    return s_generation;
}

ImageDownloadPoster* ImageEnvironment::downloadPoster() { return s_poster; }

void ImageEnvironment::setDownloadPoster(ImageDownloadPoster* poster) {
    s_poster = poster;
    RefreshFollower& follower = refreshFollower();
    Engine* engine = poster != nullptr ? Engine::instance() : nullptr;
    // Swapping posters on the same engine stops here, which keeps the follower from being added
    // twice.
    if (follower.engine == engine) return;
    if (follower.engine != nullptr) follower.engine->removeListener(&follower);
    follower.engine = engine;
    if (engine != nullptr) engine->addListener(&follower);
}

uint32_t ImageEnvironment::requestRound() { return s_requestRound; }

void ImageEnvironment::startRequestRound() { ++s_requestRound; }
