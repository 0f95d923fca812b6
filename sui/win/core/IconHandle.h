#pragma once
// Owner of one icon loaded from a resource identifier: a file ("app.ico") or an icon resource of a
// loaded module, with an optional size ("app.ico?Width=24,Height=24") and VgaColor parameter.
// The framework counts live icons.
#include "host/win/cursors.h"

class IconHandle {
public:
    IconHandle() = default;
    IconHandle(const IconHandle&) = delete;
    IconHandle& operator=(const IconHandle&) = delete;
    ~IconHandle() { Destroy(); }

    // Destroys the held icon, then loads one; a width or height of 0 or less comes from the
    // identifier's parameters, else the system's icon size. No icon on failure.
    bool Load(const WCHAR* identifier, int width, int height);
    bool LoadSmall(const WCHAR* identifier);
    bool LoadLarge(const WCHAR* identifier) { return Load(identifier, 0, 0); }
    void Destroy();
    HICON Get() const { return icon_; }

    static int GetLiveIconCount();

private:
    HICON icon_ = nullptr;
};
