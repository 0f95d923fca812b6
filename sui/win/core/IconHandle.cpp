/*
 * Loads an icon through a parsed resource reference, from a file path or a module's resource, and
 * counts the icons held across the process. Load destroys first, so a failure leaves no icon; the
 * count rises only on a successful load and falls only when Destroy releases an icon.
 */
#include "sui/win/core/IconHandle.h"

#include "host/win/user.metrics.h"
#include "sui/core/PropertyValues.h"
#include "sui/win/core/ResourceReference.h"

namespace {

int g_liveIcons = 0;

// A parsed positive parameter wins; otherwise the system metric is used, so an identifier without
// Width gives SM_CXICON's value.
int SizeParameter(const ResourceReference& reference, const WCHAR* name, int metric) {
    bool ok = false;
    int32_t value = ParsePositiveInt(reference.GetParameter(name), &ok);
    if (ok) return value;
    return GetSystemMetrics(metric);
}

}  // namespace

int IconHandle::GetLiveIconCount() { return g_liveIcons; }

bool IconHandle::Load(const WCHAR* identifier, int width, int height) {
    Destroy();
    ResourceReference reference(identifier);
    if (!reference.IsValid()) return false;
    UINT flags = 0;
    bool ok = false;
    // VgaColor adds LR_VGACOLOR only when it parses and is true.
    if (ParseBoolean(reference.GetParameter(u"VgaColor"), &ok) && ok) flags |= LR_VGACOLOR;
    if (width <= 0) width = SizeParameter(reference, u"Width", SM_CXICON);
    if (height <= 0) height = SizeParameter(reference, u"Height", SM_CYICON);
    HANDLE loaded = nullptr;
    if (reference.HasPath())
        loaded = LoadImageW(nullptr, reference.GetPath().c_str(), IMAGE_ICON, width, height, flags | LR_LOADFROMFILE);
    else if (reference.HasResourceName() && reference.GetModule())
        loaded = LoadImageW(reference.GetModule(), reference.GetResourceName().c_str(),
                            IMAGE_ICON, width, height, flags);
    if (!loaded) return false;
    icon_ = static_cast<HICON>(loaded);
    ++g_liveIcons;
    return true;
}

bool IconHandle::LoadSmall(const WCHAR* identifier) {
    return Load(identifier, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON));
}

void IconHandle::Destroy() {
    if (!icon_) return;
    DestroyIcon(icon_);
    icon_ = nullptr;
    --g_liveIcons;
}
