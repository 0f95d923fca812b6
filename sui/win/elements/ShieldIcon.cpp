/*
 * Keeps one ShieldSource, obtained through ObtainFrameworkSingleton. The first GetShieldIcon loads
 * comctl32 and looks up LoadIconWithScaleDown. Later calls return the icon made by the first
 * successful load. ResetShieldIcon destroys that icon so the next call loads it again, and the
 * library is freed with the source.
 */
#include "sui/win/elements/ShieldIcon.h"

#include "host/win/library.h"
#include "host/win/user.metrics.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/win/core/OsVersion.h"

namespace {

using LoadIconWithScaleDownFunction = HRESULT (*)(HINSTANCE, LPCWSTR, int, int, HICON*);

// comctl32 and its function, looked up once while the framework runs, and the icon it gave.
struct ShieldSource {
    HMODULE library = nullptr;
    LoadIconWithScaleDownFunction load = nullptr;
    HICON icon = nullptr;

    ShieldSource() {
        library = LoadLibraryW(u"comctl32.dll");
        // If the lookup fails, load stays null, and GetShieldIcon then returns null every time.
        if (library) load = ProcAs<HRESULT(HINSTANCE, LPCWSTR, int, int, HICON*)>(GetProcAddress(library, "LoadIconWithScaleDown"));
    }
    ~ShieldSource() {
        Forget();
        if (library) FreeLibrary(library);
    }
    ShieldSource(const ShieldSource&) = delete;
    ShieldSource& operator=(const ShieldSource&) = delete;

    void Forget() {
        if (icon) DestroyIcon(icon);
        icon = nullptr;
    }
};

ShieldSource* g_shield = nullptr;

}  // namespace

HICON GetShieldIcon() {
    if (!IsVistaOrLater()) return nullptr;
    ShieldSource* source = ObtainFrameworkSingleton(g_shield);
    if (!source || !source->load) return nullptr;
    if (!source->icon) {
        HICON icon = nullptr;
        // The small-icon size is read at each load. The icon is kept only on success, so a failed
        // load is tried again on the next call.
        if (SUCCEEDED(source->load(nullptr, IDI_SHIELD, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), &icon)))
            source->icon = icon;
    }
    return source->icon;
}

void ResetShieldIcon() {
    if (g_shield) g_shield->Forget();
}
