// A page of 60 elements (20 rows of a text, a button and a bordered container) in a shown
// top-level window: one layout pass (measure and arrange of the whole tree) and one full repaint
// (through the back buffer to the window).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/user.paint.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/Window.h"
#include "sui/win/elements/SuiElements.h"

namespace {

std::u16string PageMarkup() {
    std::u16string markup = u"<Window PreferredWidth=\"@640\"><VerticalPanel>";
    for (int i = 0; i < 20; ++i) {
        std::u16string n(1, static_cast<char16_t>(u'A' + i));
        markup += u"<HorizontalPanel BackgroundColor=\"#F0F0F0\">"
                  u"<Text Text=\"Row " + n + u" of the page\"/>"
                  u"<Button Text=\"Button " + n + u"\"/>"
                  u"<Container BorderColor=\"#808080\" BackgroundColor=\"#FFFFFF\" MinWidth=\"@80\" MinHeight=\"@20\"/>"
                  u"</HorizontalPanel>";
    }
    return markup + u"</VerticalPanel></Window>";
}

class PageWindow {
public:
    PageWindow() {
        machine_->clock().UseManual();
        SuiInitialize(false);
        RegisterSuiElements();
        window_ = std::make_unique<Window>();
        window_->LoadContentFromText(PageMarkup().c_str());
        window_->Create(nullptr, false, true);
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    ~PageWindow() {
        window_.reset();
        SuiUninitialize();
    }
    Window& Get() { return *window_; }

private:
    sim::ScopedMachine machine_;
    std::unique_ptr<Window> window_;
};

void BM_LayoutPass(benchmark::State& state) {
    PageWindow page;
    for (auto _ : state) page.Get().ArrangeContent();
    state.counters["elements"] = 60;
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State& state) {
    PageWindow page;
    HWND hwnd = page.Get().GetHwnd();
    for (auto _ : state) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
