// The Windows half of Sxi::Shell: ShellExecuteW, the shell's link object and SHChangeNotify.
#include "sxi/core/Shell.h"

#include "host/win/broadcast.h"
#include "host/win/shchangenotify.h"
#include "host/win/shellexecute.h"
#include "host/win/shelllink.h"
#include "host/win/user.position.h"

namespace Sxi::Shell {

namespace {

// Releases a COM interface when it goes.
template <class T>
class Held {
public:
    ~Held() {
        if (pointer) pointer->Release();
    }
    void** Out() { return reinterpret_cast<void**>(&pointer); }
    T* pointer = nullptr;
};

}  // namespace

bool Open(const String& urlOrPath) {
    // The shell answers a value above 32 when it took the request.
    const HINSTANCE answer = ShellExecuteW(nullptr, nullptr, urlOrPath.Units(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<uintptr_t>(answer) > 32;
}

int32_t CreateLink(const String& linkPath, const String& target, const String& iconPath, const String& description) {
    Held<IShellLinkW> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.Out());
    if (SUCCEEDED(hr)) hr = link.pointer->SetPath(target.Units());
    if (SUCCEEDED(hr) && !description.IsEmpty()) hr = link.pointer->SetDescription(description.Units());
    if (SUCCEEDED(hr) && !iconPath.IsEmpty()) hr = link.pointer->SetIconLocation(iconPath.Units(), 0);
    Held<IPersistFile> file;
    if (SUCCEEDED(hr)) hr = link.pointer->QueryInterface(IID_IPersistFile, file.Out());
    if (SUCCEEDED(hr)) hr = file.pointer->Save(linkPath.Units(), TRUE);
    return hr;
}

void AnnounceCreatedFile(const String& path) {
    // Open windows re-read their settings, then the shell lists the new file; neither waits.
    SendNotifyMessageW(HWND_BROADCAST, WM_WININICHANGE, 0, 0);
    SHChangeNotify(SHCNE_CREATE, SHCNF_PATHW, path.Units(), nullptr);
}

}  // namespace Sxi::Shell
