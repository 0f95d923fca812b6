// The element galleries (tests/sui/win/gallery) as full 800 x 600 wizard pages: one repaint of the
// whole client area through the window's back buffer (every text, image, stretch and blend of the
// page, then one copy to the window), with the page laid out once before. Target: under 4 ms a
// repaint in a release build. Later element sets add their galleries as cases; a long list
// scrolled by a page stands beside them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/user.paint.h"
#include "host/win/wide.h"
#include "sui/win/core/SuiRuntime.h"
#include "sui/win/core/Window.h"
#include "sui/win/elements/ListBox.h"
#include "sui/win/elements/Edit.h"
#include "sui/win/elements/SuiElements.h"

namespace {

namespace fs = std::filesystem;

const fs::path kGalleries = fs::path(SXI_SOURCE_DIR) / "tests/sui/win/gallery";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A shown 800 x 600 window holding a gallery, its pictures in the resource folder.
class GalleryPage {
public:
    explicit GalleryPage(const std::string& gallery) {
        machine_->clock().UseManual();
        SuiInitialize(false);
        RegisterSuiElements();
        SuiSetAllowFileResources(true);
        SuiSetResourceFolder(u"C:\\Setup");
        for (const auto& entry : fs::directory_iterator(kGalleries / "images"))
            machine_->disk().WriteFile("C:\\Setup\\" + entry.path().filename().string(), ReadFile(entry.path()));
        // The parts a composed page includes.
        for (const auto& entry : fs::directory_iterator(kGalleries / "composed"))
            machine_->disk().WriteFile("C:\\Setup\\" + entry.path().filename().string(), ReadFile(entry.path()));
        machine_->disk().WriteFile("C:\\Setup\\page.sui", ReadFile(kGalleries / gallery));
        window_ = std::make_unique<Window>();
        ok_ = window_->LoadContentFromResource(u"page.sui");
        window_->SetProperty(u"PreferredWidth", u"@800");
        window_->SetProperty(u"PreferredHeight", u"@600");
        window_->Create(nullptr, false, true);
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    }
    ~GalleryPage() {
        window_.reset();
        SuiUninitialize();
    }
    bool Ok() const { return ok_; }
    HWND Hwnd() const { return window_->GetHwnd(); }
    Window& GetWindow() { return *window_; }

private:
    sim::ScopedMachine machine_;
    std::unique_ptr<Window> window_;
    bool ok_ = false;
};

void BM_PageRepaint(benchmark::State& state, const char* gallery) {
    GalleryPage page(gallery);
    if (!page.Ok()) {
        state.SkipWithError("the gallery does not load");
        return;
    }
    HWND hwnd = page.Hwnd();
    for (auto _ : state) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
}
BENCHMARK_CAPTURE(BM_PageRepaint, text-images, "text-images.sui")->Unit(benchmark::kMillisecond);
// Runs through the text services (the four-run RichText) and an RTF viewer beside them.
BENCHMARK_CAPTURE(BM_PageRepaint, rich-hosts, "rich-hosts.sui")->Unit(benchmark::kMillisecond);
// Buttons, toggles with their marks, links, bulleted lists and two tab containers.
BENCHMARK_CAPTURE(BM_PageRepaint, buttons-tabs, "buttons-tabs.sui")->Unit(benchmark::kMillisecond);
// Cross-fades and a slide show, speech bubbles, progress bars and their marquee.
BENCHMARK_CAPTURE(BM_PageRepaint, animation-tips, "animation-tips.sui")->Unit(benchmark::kMillisecond);
// Grids, a scroll panel, lists, drop-downs, sliders and scroll bars.
BENCHMARK_CAPTURE(BM_PageRepaint, lists-grids, "lists-grids.sui")->Unit(benchmark::kMillisecond);
// A wizard page made of Include elements holding parts of the galleries above.
BENCHMARK_CAPTURE(BM_PageRepaint, composed, "composed.sui")->Unit(benchmark::kMillisecond);

// A list of 10,000 items scrolled by one page: the layout of the list is kept, the repaint shows
// the rows that came into view (only the rows meeting the area are painted).
void BM_ListBoxPageScroll(benchmark::State& state) {
    sim::ScopedMachine machine;
    machine->clock().UseManual();
    SuiInitialize(false);
    RegisterSuiElements();
    {
        Window window;
        auto* list = static_cast<ListBox*>(ListBox::Create());
        for (int i = 0; i < 10000; ++i) {
            Element* item = ListBoxItem::Create();
            item->SetProperty(u"Text", u"A network in the list");
            list->AddChild(item);
        }
        list->SetProperty(u"MaxItemsVisible", u"12");
        window.AddChild(list);
        window.SetProperty(u"PreferredWidth", u"@800");
        window.SetProperty(u"PreferredHeight", u"@600");
        window.Create(nullptr, false, true);
        MSG msg{};
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        HWND hwnd = window.GetHwnd();
        for (auto _ : state) {
            list->ScrollBar().PageForward();
            if (list->ScrollBar().GetPosition() == list->ScrollBar().GetMaximum()) list->ScrollBar().ScrollToStart();
            UpdateWindow(hwnd);
        }
    }
    SuiUninitialize();
}
BENCHMARK(BM_ListBoxPageScroll)->Unit(benchmark::kMillisecond);

// The page and every native control on it (edits, a tree view) repainted together.
void BM_PageRepaintWithControls(benchmark::State& state, const char* gallery) {
    GalleryPage page(gallery);
    if (!page.Ok()) {
        state.SkipWithError("the gallery does not load");
        return;
    }
    HWND hwnd = page.Hwnd();
    for (auto _ : state) RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
BENCHMARK_CAPTURE(BM_PageRepaintWithControls, native-controls, "native-controls.sui")->Unit(benchmark::kMillisecond);

// 1,000 characters typed into an edit of that page, each through the element's filter and the
// control's redraw.
void BM_EditTyping(benchmark::State& state) {
    GalleryPage page("native-controls.sui");
    Edit* edit = page.GetWindow().FindEdit(u"Filled");
    if (!page.Ok() || !edit || !edit->GetHwnd()) {
        state.SkipWithError("the gallery has no edit");
        return;
    }
    HWND control = edit->GetHwnd();
    for (auto _ : state) {
        SetWindowTextW(control, u"");
        for (int i = 0; i < 1000; ++i) SendMessageW(control, WM_CHAR, static_cast<WPARAM>(u'a' + i % 26), 0);
        UpdateWindow(control);
    }
}
BENCHMARK(BM_EditTyping)->Unit(benchmark::kMillisecond);

}  // namespace
