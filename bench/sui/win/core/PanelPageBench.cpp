// The reference of bench-sui-mac-layout: the same page of 500 panels (bench/sui/PanelPageMarkup.h)
// in the Windows face, in an 800 x 600 window: one layout pass of the whole tree, and one full
// repaint (through the back buffer to the window).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/sui/PanelPageMarkup.h"
#include "host/sim/Machine.h"
#include "host/win/user.paint.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/Window.h"
#include "sui/win/elements/SuiElements.h"

namespace {

class PanelPageWindow {
public:
    PanelPageWindow() {
        machine_->clock().UseManual();
        SuiInitialize(false);
        RegisterSuiElements();
        window_ = std::make_unique<Window>();
        const std::string markup =
            "<Window PreferredWidth=\"@800\" PreferredHeight=\"@600\">\n" + suibench::PanelPageMarkup() + "</Window>\n";
        ok_ = window_->LoadContentFromAnsiText(markup.c_str());
        if (ok_) window_->Create(nullptr, false, true);
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    ~PanelPageWindow() {
        window_.reset();
        SuiUninitialize();
    }
    bool Ok() const { return ok_; }
    Window& Get() { return *window_; }

private:
    sim::ScopedMachine machine_;
    std::unique_ptr<Window> window_;
    bool ok_ = false;
};

void BM_WinLayout500Panels(benchmark::State& state) {
    PanelPageWindow page;
    if (!page.Ok()) {
        state.SkipWithError("the page does not load");
        return;
    }
    for (auto _ : state) page.Get().ArrangeContent();
}
BENCHMARK(BM_WinLayout500Panels)->Unit(benchmark::kMillisecond);

void BM_WinRedraw500Panels(benchmark::State& state) {
    PanelPageWindow page;
    if (!page.Ok()) {
        state.SkipWithError("the page does not load");
        return;
    }
    HWND hwnd = page.Get().GetHwnd();
    for (auto _ : state) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
}
BENCHMARK(BM_WinRedraw500Panels)->Unit(benchmark::kMillisecond);

}  // namespace
