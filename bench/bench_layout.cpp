// Rich text of a long article at 480 px: the first layout after the text is set, a repaint of the
// unchanged page (layout again, then paint the screenful) and painting the same lines alone. The
// repaint's yardstick is painting alone: with the lines kept, a repaint should cost little more.
#include <benchmark/benchmark.h>

#include "platform/core/String.h"
#include "platform/core/Utf8.h"
#include "platform/graphics/Display.h"
#include "platform/graphics/DisplaySurface.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "ui/toolkit/ImageEnvironment.h"
#include "ui/toolkit/RichTextView.h"

#include <string>

namespace {

constexpr int Width = 480;
constexpr int Height = 800;

// About 100 KB of markup: paragraphs of ordinary words with bold parts, links and breaks.
const String& article() {
    static const String text = [] {
        const char* words[] = {"council", "harbour", "bridge", "approves", "the", "plan", "after",
                               "months", "of", "debate", "residents", "welcomed", "news", "and"};
        std::string markup;
        int n = 0;
        while (markup.size() < 100 * 1024) {
            for (int w = 0; w < 60; ++w, ++n) {
                const char* word = words[(n * 7 + w) % 14];
                if (n % 23 == 0) {
                    markup += std::string("<b>") + word + "</b> ";
                } else if (n % 31 == 0) {
                    markup += std::string("<a href=\"http://example.org/") + word + "\">" + word + "</a> ";
                } else {
                    markup += std::string(word) + " ";
                }
            }
            markup += "<br><br>";
        }
        return fromUtf8(markup);
    }();
    return text;
}

struct Page {
    Display display;
    DisplaySurface screen{display};
    Page() {
        screen.createDib(0, Width, Height);
        setCurrentSurface(screen.backBuffer());
        ImageEnvironment::setDisplay(&display);
    }
    ~Page() {
        ImageEnvironment::setDisplay(nullptr);
        setCurrentSurface(nullptr);
    }
};

void BM_FirstLayout(benchmark::State& state) {
    Page page;
    Graphics g(*page.screen.backBuffer());
    RichTextView view;
    for (auto _ : state) {
        state.PauseTiming();
        view.setMarkup(article());
        state.ResumeTiming();
        view.layoutIn(g, Rect(0, 0, Width, 0));
        benchmark::DoNotOptimize(view.lines().count());
    }
}
BENCHMARK(BM_FirstLayout)->Unit(benchmark::kMillisecond);

// The article laid out once; each round paints the first screenful, laying out again first when
// asked to, as a frame does.
void paintRounds(benchmark::State& state, bool layoutFirst) {
    Page page;
    Graphics g(*page.screen.backBuffer());
    RichTextView view(article());
    view.layoutIn(g, Rect(0, 0, Width, 0));
    for (auto _ : state) {
        if (layoutFirst) view.layout(g);
        view.paint(g);
        benchmark::ClobberMemory();
    }
}

void BM_Repaint(benchmark::State& state) { paintRounds(state, true); }
BENCHMARK(BM_Repaint)->Unit(benchmark::kMicrosecond);

void BM_PaintAlone(benchmark::State& state) { paintRounds(state, false); }
BENCHMARK(BM_PaintAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
