// One step of a cross-fade as the panel paints it: two 800 x 600 children each drawn into the fade
// buffer over a copy of what lies below and blended back with a constant alpha.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/sim/Machine.h"
#include "host/win/gdi.h"
#include "host/win/messages.h"
#include "host/win/user.paint.h"
#include "sui/win/core/Panels.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/Window.h"
#include "sui/win/elements/FadePanels.h"
#include "sui/win/elements/SuiElements.h"

namespace {

// Returns a new Container that fills its parent in both directions, so each child takes the
// panel's whole 800 x 600 area.
Element* FilledChild(const WCHAR* colour) {
    auto* child = new Container;
    child->SetProperty(u"BackgroundColor", colour);
    child->SetProperty(u"FillHorizontal", u"true");
    child->SetProperty(u"FillVertical", u"true");
    return child;
}

void PumpCrossFadeMessages() {
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

void BM_CrossFadeStep(benchmark::State& state) {
    sim::ScopedMachine machine;
    // With a manual clock the fade moves only through the Advance calls below, so each run reaches
    // the same point.
    machine->clock().UseManual();
    SuiInitialize(false);
    RegisterSuiElements();
    {
        auto window = std::make_unique<Window>();
        auto* panel = new CrossFadePanel;
        panel->SetProperty(u"MillisecondsBeforeFade", u"1");
        panel->AddChild(FilledChild(u"Red"));
        panel->AddChild(FilledChild(u"Blue"));
        window->AddChild(panel);
        window->SetProperty(u"PreferredWidth", u"@800");
        window->SetProperty(u"PreferredHeight", u"@600");
        window->Create(nullptr, false, true);
        PumpCrossFadeMessages();
        // Advances 1 ms to pass the delay set above, then 60 ms twice, and pumps the timer
        // messages after each step so the panel is caught partway into its fade.
        for (uint64_t step : {1, 60, 60}) {
            machine->clock().Advance(step);
            PumpCrossFadeMessages();
        }
        // Paint draws into an off-screen 800 x 600 bitmap compatible with the screen, not through
        // the window's paint messages.
        HDC screen = GetDC(nullptr);
        HDC target = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, 800, 600);
        HGDIOBJ old = SelectObject(target, bitmap);
        const Rect area = panel->GetBorderRect();
        // An alpha of 0 or 255 means there is nothing to blend, and a width under 700 means the
        // layout did not give the panel its full size; either case would time a different kind of
        // paint.
        if (panel->GetAlpha() == 0 || panel->GetAlpha() == 255 || area.Width() < 700) {
            state.SkipWithError("the panel is not in the middle of a fade");
        } else {
            for (auto _ : state) panel->Paint(target, nullptr, 0);
        }
        // The original bitmap is selected back before the new one is deleted, as GDI does not
        // delete an object still selected into a DC.
        SelectObject(target, old);
        DeleteObject(bitmap);
        DeleteDC(target);
        ReleaseDC(nullptr, screen);
    }
    SuiUninitialize();
}
BENCHMARK(BM_CrossFadeStep)->Unit(benchmark::kMillisecond);

}  // namespace
