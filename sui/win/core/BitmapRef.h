#pragma once
// A holder of one bitmap of the framework's image service: a bitmap named by a resource
// identifier (decoded on first use) or one made from image data, shared through the service's
// cache with every holder of the same identifier. Holders are not copied; each lets go of its
// bitmap when it is pointed elsewhere or destroyed.
//
// The service lives with the elements (sui/win/elements/BitmapCache.h) and is installed for the
// running framework when they register; without it a holder keeps what its bitmap will be made
// from (the identifier text, or a copy of the data) and has no bitmap. A holder that outlives the
// framework still lets go of its entry.
#include <cstdint>

#include "host/win/gdi.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/Geometry.h"

// An entry of the image service: one decoded bitmap with its holders.
class CachedBitmap;

// The stretch modes of image drawing, per axis.
enum StretchMode : int32_t { kStretchCenter = 0, kStretchStretch = 1, kStretchTile = 2, kStretchNineGrid = 3 };

// What BitmapRef asks of the image service.
struct ImageService {
    // One holder more of the entry of the identifier (made when missing); null when none can be had.
    CachedBitmap* (*acquire)(const WCHAR* identifier) = nullptr;
    // A private entry decoded from the data at once.
    CachedBitmap* (*createFromData)(const void* bytes, int length) = nullptr;
    // One holder less; the last one frees the entry.
    void (*release)(CachedBitmap* entry) = nullptr;
    // The bitmap and its facts, each loading the bitmap when it was not tried yet.
    HBITMAP (*getHandle)(CachedBitmap* entry) = nullptr;
    Size (*getSize)(CachedBitmap* entry) = nullptr;
    int32_t (*getFrameCount)(CachedBitmap* entry) = nullptr;
    int32_t (*getFrameTime)(CachedBitmap* entry) = nullptr;
    bool (*hasAlpha)(CachedBitmap* entry) = nullptr;
    uint8_t (*getAlphaAt)(CachedBitmap* entry, int x, int y) = nullptr;
    // Draws a source rectangle of the bitmap into a destination rectangle.
    void (*drawPart)(CachedBitmap* entry, HDC dc, const Rect& destination, const Rect& source, int horizontalMode,
                     int verticalMode, uint8_t opacity) = nullptr;
};
// Installs the service until the framework stops; nothing without a running framework.
void SetImageService(const ImageService& service);
const ImageService& GetImageService();

class BitmapRef {
public:
    BitmapRef() = default;
    BitmapRef(const BitmapRef&) = delete;
    BitmapRef& operator=(const BitmapRef&) = delete;
    ~BitmapRef() { Release(); }

    // Lets go of the current bitmap and holds the one the identifier names (nothing is loaded yet);
    // false (holding nothing) when it cannot be kept.
    bool Load(const WCHAR* identifier);
    // Lets go of the current bitmap and holds one made from `length` bytes of image data.
    bool LoadFromMemory(const void* bytes, int length);
    void Release();

    bool IsEmpty() const { return !named_ && !data_ && !entry_; }
    // The identifier text; "" for a bitmap from data or none.
    const WCHAR* GetName() const { return name_.c_str(); }
    // The image data kept while no image service is installed (null and 0 otherwise).
    const uint8_t* GetData() const { return data_; }
    int GetDataSize() const { return dataSize_; }

    // The bitmap (loaded on first use) and its facts: null, 0 × 0, 1 frame, 0 ms, no alpha without
    // one. The alpha of a pixel is 255 without a 32-bit bitmap and outside it.
    HBITMAP GetHandle();
    Size GetSize();
    int32_t GetFrameCount();
    int32_t GetFrameTime();
    bool HasAlpha();
    uint8_t GetAlphaAt(int x, int y);
    // Draws the whole bitmap, or a source rectangle of it, into the destination with a stretch mode
    // per axis and a constant opacity (0 to 255); nothing without a bitmap.
    void Draw(HDC dc, const Rect& destination, int horizontalMode, int verticalMode, uint8_t opacity);
    void DrawPart(HDC dc, const Rect& destination, const Rect& source, int horizontalMode, int verticalMode,
                  uint8_t opacity);
    // The pixels whose alpha is at least `threshold`, as a region in bitmap coordinates (for a
    // window shaped like its picture): an empty region when no pixel is; null without a 32-bit
    // bitmap with an area, or when a region cannot be had. Yours to delete.
    HRGN CreateRegionFromAlpha(uint8_t threshold);

private:
    // The service's entry, taken now when the service came after the bitmap was named.
    CachedBitmap* Entry();

    SuiString name_;
    bool named_ = false;
    uint8_t* data_ = nullptr;
    int dataSize_ = 0;
    CachedBitmap* entry_ = nullptr;
    void (*release_)(CachedBitmap* entry) = nullptr;  // the release of the service that made entry_
};
