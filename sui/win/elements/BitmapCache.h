#pragma once
// The framework's image service: one process-wide cache of decoded bitmaps keyed by the identifier
// text exactly as written, shared by every holder (BitmapRef) of the same identifier, loaded on
// first use and freed with its last holder. An identifier names a file or a module resource of
// type 2110 ("Logo.png", "file:Logo.png", "art.dll#LOGO"), optionally followed by parameters that
// transform the decoded bitmap, applied in this order: "TintColor" (a colour: every pixel takes
// its hue and saturation, keeping its own luminance), "Lighten" and "Darken" (0 to 255 added to or
// taken from every channel), "FlipHorizontal" and "FlipVertical" ("true"). Each parameter text
// makes an entry of its own. A bitmap made from data is private to its holder.
//
// The cache lives while the framework runs (made on first use, torn down at SuiUninitialize); an
// entry still held then loses its bitmap and goes with its last holder. UI thread only.
#include <cstdint>

#include "host/win/gdi.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/BitmapRef.h"
#include "sui/win/core/Geometry.h"

// The resource type of module resources that hold image files.
constexpr WORD kImageResourceType = 2110;

class CachedBitmap {
public:
    const WCHAR* GetName() const { return name_.c_str(); }
    int32_t GetRefCount() const { return refCount_; }
    bool IsLoadAttempted() const { return loadAttempted_; }

private:
    friend class BitmapCache;
    friend struct BitmapCacheState;
    SuiString name_;
    bool loadAttempted_ = false;
    bool hasAlpha_ = false;
    int32_t refCount_ = 0;
    HBITMAP bitmap_ = nullptr;
    int32_t frameCount_ = 1;
    int32_t frameTimeMs_ = 0;
    bool listed_ = false;    // in the cache (entries made from data are not)
    bool orphaned_ = false;  // the cache went while the entry was held
};

class BitmapCache {
public:
    // The entry of the identifier (made when missing, nothing loaded yet), one holder more; null
    // without a running framework or without memory.
    static CachedBitmap* Acquire(const WCHAR* identifier);
    // A private entry decoded at once (no parameters apply), with one holder.
    static CachedBitmap* CreateFromData(const void* bytes, int length);
    // One holder less; the last one deletes the entry and its bitmap.
    static void Release(CachedBitmap* entry);
    // Frees every listed entry's bitmap, so that each loads (and tints) again on next use.
    static void FreeAllBitmaps();
    // Loaded bitmaps the cache holds (a diagnostic).
    static int LiveBitmapCount();
    // Listed entries (a diagnostic).
    static int EntryCount();

    // The bitmap and its facts, each loading the bitmap when it was not tried since the last free.
    static HBITMAP GetHandle(CachedBitmap* entry);
    static Size GetSize(CachedBitmap* entry);
    static int32_t GetFrameCount(CachedBitmap* entry);
    static int32_t GetFrameTime(CachedBitmap* entry);
    static bool HasAlpha(CachedBitmap* entry);
    static uint8_t GetAlphaAt(CachedBitmap* entry, int x, int y);
    // Draws a source rectangle into a destination rectangle (ImageDrawing.h).
    static void DrawPart(CachedBitmap* entry, HDC dc, const Rect& destination, const Rect& source, int horizontalMode,
                         int verticalMode, uint8_t opacity);

    // Makes this cache the image service of BitmapRef for the running framework.
    static void InstallImageService();

private:
    static bool Load(CachedBitmap* entry);
};
