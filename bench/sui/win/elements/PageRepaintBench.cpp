// The element galleries (tests/sui/win/gallery) as full 800 x 600 wizard pages: one repaint of the
// whole client area through the window's back buffer (every text, image, stretch and blend of the
// page, then one copy to the window), with the page laid out once before. Target: under 4 ms a
// repaint in a release build. Later element sets add their galleries as cases.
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
// Cross-fades and a slide show, speech bubbles, progress bars and their marquee.
BENCHMARK_CAPTURE(BM_PageRepaint, animation-tips, "animation-tips.sui")->Unit(benchmark::kMillisecond);

}  // namespace
