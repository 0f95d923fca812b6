#include "sui/win/core/WindowBase.h"

#include <algorithm>
#include <new>
#include <vector>

#include "sui/win/core/SuiRuntime.h"

SUI_DEFINE_ELEMENT_TYPE(WindowBase, SingleChildPanel, u"WindowBase")

namespace {

std::vector<WindowBase*>* g_liveWindows = nullptr;

}  // namespace

WindowBase::WindowBase() {
    if (auto* live = ObtainFrameworkSingleton(g_liveWindows)) {
        try {
            live->push_back(this);
        } catch (const std::bad_alloc&) {
            // Left off the list: it misses the framework's settings refreshes.
        }
    }
}

WindowBase::~WindowBase() {
    if (g_liveWindows) std::erase(*g_liveWindows, this);
}

void WindowBase::ForEachLiveWindow(void (*visit)(WindowBase& window)) {
    if (!g_liveWindows) return;
    std::vector<WindowBase*> windows;
    try {
        windows = *g_liveWindows;
    } catch (const std::bad_alloc&) {
        return;
    }
    for (WindowBase* window : windows)
        if (g_liveWindows && std::find(g_liveWindows->begin(), g_liveWindows->end(), window) != g_liveWindows->end())
            visit(*window);
}

void WindowBase::OnSystemSettingsChanged() {
    OnFontChanged();
    UpdateLayout();
    Invalidate(nullptr);
}

bool SuiIsDialogMessage(HWND, MSG*) { return false; }

int WindowBase::NotAChildResult() {
    // Registered once for each runtime (the registered texts go with it).
    static int code = 0;
    if (code == 0) {
        code = RegisterSuiResultMessage(u"'WindowBase' elements cannot be children of other elements.");
        if (code < 0) SuiAddShutdownCallback([](void*) { code = 0; }, nullptr);
    }
    return code;
}

int WindowBase::SetParent(Element* parent) { return parent ? NotAChildResult() : Element::SetParent(parent); }

void WindowBase::Invalidate(const Rect* rect) { InvalidateClientRect(rect); }
