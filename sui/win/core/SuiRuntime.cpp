/*
 * Keeps the framework's settings in one heap-allocated SuiRuntime reached through g_runtime, which
 * is non-null only between a successful allocation in SuiInitialize and the end of
 * SuiUninitialize. SuiInitialize records the calling thread, starts the shared core, optionally
 * opens a GDI+ session and then registers the element types. SuiUninitialize undoes this: it stops
 * the core, shuts GDI+ down by its token, deletes the palette and frees the runtime. Each accessor
 * tests g_runtime before touching a field.
 */
#include "sui/win/core/SuiRuntime.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "host/win/gdi.h"
#include "host/win/gdiplus.h"
#include "host/win/sync.h"
#include "host/win/user.paint.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/DrawingScopes.h"
#include "sui/win/core/ElementRegistrations.h"

namespace {

// The field initializers are what a fresh runtime answers until a setter changes them.
struct SuiRuntime {
    DWORD uiThread = 0;
    // Zero means no GDI+ session; both SuiIsGdiplusStarted and SuiUninitialize rely on that.
    ULONG_PTR gdiplusToken = 0;
    SuiPathResolver pathResolver = nullptr;
    uint32_t pathResolverArgument = 0;
    SuiString stringTableFile;
    bool allowFileResources = false;
    HMODULE resourceModule = nullptr;
    SuiString resourceFolder;
    SuiString fontNameOverride;
    LANGID uiLanguage = 0x400;
    bool rightToLeft = false;
    float minimumFontSize = 0;
    int workAreaWidthOverride = 0;
    int workAreaHeightOverride = 0;
    SuiResourceDataProvider resourceDataProvider = nullptr;
    // Owned by the runtime: deleted when SuiSetPalette replaces it and in SuiUninitialize.
    HPALETTE palette = nullptr;
};

SuiRuntime* g_runtime = nullptr;

}  // namespace

bool SuiInitialize(bool startGdiplus) {
    // A repeated call keeps the existing runtime and succeeds only on the thread that made it;
    // calls are not counted, so one SuiUninitialize ends the runtime.
    if (g_runtime) return g_runtime->uiThread == GetCurrentThreadId();
    // With nothrow, a failed allocation yields false instead of an exception.
    g_runtime = new (std::nothrow) SuiRuntime;
    if (!g_runtime) return false;
    g_runtime->uiThread = GetCurrentThreadId();
    SuiCoreStart();
    if (startGdiplus) {
        Gdiplus::GdiplusStartupInput input;
        ULONG_PTR token = 0;
        // The token is stored only after a successful startup, so shutdown is attempted only for a
        // session that began.
        if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
        g_runtime->gdiplusToken = token;
    }
    RegisterFrameworkElementTypes();
    return true;
}

void SuiUninitialize() {
    if (!g_runtime) return;
    // The core stops before GDI+ shuts down, so its singletons are torn down while the GDI+
    // session still exists.
    SuiCoreStop();
    if (g_runtime->gdiplusToken) Gdiplus::GdiplusShutdown(g_runtime->gdiplusToken);
    if (g_runtime->palette) DeleteObject(g_runtime->palette);
    delete g_runtime;
    g_runtime = nullptr;
}

bool SuiIsGdiplusStarted() { return g_runtime && g_runtime->gdiplusToken != 0; }

bool SuiHasRuntime() { return g_runtime != nullptr; }

SuiPathResolver SuiGetPathResolver() { return g_runtime ? g_runtime->pathResolver : nullptr; }
uint32_t SuiGetPathResolverArgument() { return g_runtime ? g_runtime->pathResolverArgument : 0; }
void SuiSetPathResolver(SuiPathResolver resolver, uint32_t argument) {
    if (!g_runtime) return;
    g_runtime->pathResolver = resolver;
    g_runtime->pathResolverArgument = argument;
}

const WCHAR* SuiGetStringTableFile() { return g_runtime ? g_runtime->stringTableFile.c_str() : nullptr; }
void SuiSetStringTableFile(const WCHAR* file) {
    if (g_runtime) g_runtime->stringTableFile.Assign(file);
}

bool SuiGetAllowFileResources() { return g_runtime && g_runtime->allowFileResources; }
void SuiSetAllowFileResources(bool allow) {
    if (g_runtime) g_runtime->allowFileResources = allow;
}

HMODULE SuiGetResourceModule() { return g_runtime ? g_runtime->resourceModule : nullptr; }
HMODULE SuiSetResourceModule(HMODULE module) {
    if (!g_runtime) return nullptr;
    // Hands back the previous module so a caller can restore it; the runtime frees neither module.
    return std::exchange(g_runtime->resourceModule, module);
}

// Unlike SuiGetStringTableFile, this gives an empty string, not null, when there is no runtime.
const WCHAR* SuiGetResourceFolder() { return g_runtime ? g_runtime->resourceFolder.c_str() : u""; }
void SuiSetResourceFolder(const WCHAR* folder) {
    if (g_runtime) g_runtime->resourceFolder.Assign(folder);
}

const WCHAR* SuiApplyFontNameOverride(const WCHAR* face) {
    // An empty override counts as none, so setting "" restores the caller's face.
    return g_runtime && !g_runtime->fontNameOverride.IsEmpty() ? g_runtime->fontNameOverride.c_str() : face;
}
void SuiSetFontNameOverride(const WCHAR* face) {
    if (g_runtime) g_runtime->fontNameOverride.Assign(face);
}

LANGID SuiGetUiLanguage() { return g_runtime ? g_runtime->uiLanguage : 0x400; }
void SuiSetUiLanguage(LANGID language) {
    if (g_runtime) g_runtime->uiLanguage = language;
}

bool SuiIsRightToLeft() { return g_runtime && g_runtime->rightToLeft; }
void SuiSetRightToLeft(bool rightToLeft) {
    if (g_runtime) g_runtime->rightToLeft = rightToLeft;
}

// For example, with a minimum of 8, a size of 6 gives 8 and a size of 10 stays 10; with no
// runtime, every size passes through unchanged.
float SuiApplyMinimumFontSize(float size) { return g_runtime ? std::max(g_runtime->minimumFontSize, size) : size; }
void SuiSetMinimumFontSize(float points) {
    // A negative minimum is stored as 0, which leaves every non-negative size unchanged.
    if (g_runtime) g_runtime->minimumFontSize = std::max(0.0f, points);
}

int SuiGetWorkAreaWidthOverride() { return g_runtime ? g_runtime->workAreaWidthOverride : 0; }
void SuiSetWorkAreaWidthOverride(int width) {
    // A negative width is stored as 0, the same value a fresh runtime holds.
    if (g_runtime) g_runtime->workAreaWidthOverride = std::max(0, width);
}
int SuiGetWorkAreaHeightOverride() { return g_runtime ? g_runtime->workAreaHeightOverride : 0; }
void SuiSetWorkAreaHeightOverride(int height) {
    if (g_runtime) g_runtime->workAreaHeightOverride = std::max(0, height);
}

SuiResourceDataProvider SuiGetResourceDataProvider() { return g_runtime ? g_runtime->resourceDataProvider : nullptr; }
void SuiSetResourceDataProvider(SuiResourceDataProvider provider) {
    if (g_runtime) g_runtime->resourceDataProvider = provider;
}

HPALETTE SuiGetPalette() { return g_runtime ? g_runtime->palette : nullptr; }

namespace {

// The screen maps colours through a palette of at most 256 entries.
bool IsPaletteDisplay() {
    // The null-window DC is the screen's, and it must be released on every path after this point.
    HDC screen = GetDC(nullptr);
    if (!screen) return false;
    // Both tests must pass: for example, 8 bits on 1 plane gives 8 and qualifies, while 16 bits on
    // 1 plane does not.
    bool palette = (GetDeviceCaps(screen, RASTERCAPS) & RC_PALETTE) != 0 &&
                   GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) <= 8;
    ReleaseDC(nullptr, screen);
    return palette;
}

}  // namespace

void SuiSetPalette(const void* colorSource) {
    if (!g_runtime) return;
    // The old palette is dropped first, so a null source or a non-palette display leaves the
    // runtime with none.
    if (g_runtime->palette) DeleteObject(g_runtime->palette);
    g_runtime->palette = nullptr;
    if (!colorSource || !IsPaletteDisplay()) return;
    // The runtime takes the handle with Detach only when creation succeeds.
    PaletteHolder palette;
    // The source is a device-independent section with a colour table.
    if (palette.CreateFromDibSection(static_cast<HBITMAP>(const_cast<void*>(colorSource))))
        g_runtime->palette = palette.Detach();
}
