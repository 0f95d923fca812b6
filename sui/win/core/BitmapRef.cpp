/*
 * Holds one bitmap through a process-wide table of image service functions. Load and
 * LoadFromMemory only record what the bitmap comes from, and Entry turns that record into a
 * service entry on first use, so a holder filled before the service was installed still gets its
 * entry later. Every query and draw goes through Entry and answers a fixed value when there is no
 * entry. Release hands an entry back through the release function saved with it, not through the
 * current table.
 */
#include "sui/win/core/BitmapRef.h"

#include <cstdlib>
#include <cstring>

#include "sui/core/FrameworkLifetime.h"

namespace {

// All pointers stay null until SetImageService; Entry reads a null acquire as no service.
ImageService g_service;

}  // namespace

void SetImageService(const ImageService& service) {
    // The shutdown callback is registered first, and the service is kept only when that succeeds,
    // so the table is emptied when the framework stops.
    if (!SuiAddShutdownCallback([](void*) { g_service = ImageService{}; }, nullptr)) return;
    g_service = service;
}
const ImageService& GetImageService() { return g_service; }

bool BitmapRef::Load(const WCHAR* identifier) {
    Release();
    // A null identifier is stored as the empty one.
    if (!name_.Assign(identifier ? identifier : u"")) return false;
    named_ = true;
    // Entry is tried at once so an installed service acquires now; its answer is ignored, and
    // later calls try again while entry_ is null.
    Entry();
    return true;
}

bool BitmapRef::LoadFromMemory(const void* bytes, int length) {
    Release();
    if (!bytes || length <= 0) return false;
    // With a service, the data becomes a private entry at once and no copy is kept.
    if (g_service.createFromData) {
        entry_ = g_service.createFromData(bytes, length);
        release_ = g_service.release;
        return entry_ != nullptr;
    }
    // Without one, a copy is kept for Entry to decode once a service appears.
    data_ = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    if (!data_) {
        SetLastError(ERROR_OUTOFMEMORY);
        return false;
    }
    std::memcpy(data_, bytes, static_cast<size_t>(length));
    dataSize_ = length;
    return true;
}

void BitmapRef::Release() {
    // The saved release_ returns the entry to the service that made it, even after g_service was
    // cleared or replaced.
    if (entry_ && release_) release_(entry_);
    entry_ = nullptr;
    release_ = nullptr;
    name_.Free();
    named_ = false;
    std::free(data_);
    data_ = nullptr;
    dataSize_ = 0;
}

CachedBitmap* BitmapRef::Entry() {
    // An entry of a framework that stopped since is not asked anything more.
    if (entry_) return release_ == g_service.release ? entry_ : nullptr;
    if (!g_service.acquire) return nullptr;
    release_ = g_service.release;
    if (named_) {
        entry_ = g_service.acquire(name_.c_str());
    } else if (data_ && g_service.createFromData) {
        // The copy is dropped only once decoding succeeded; otherwise it stays for another try.
        entry_ = g_service.createFromData(data_, dataSize_);
        if (entry_) {
            std::free(data_);
            data_ = nullptr;
            dataSize_ = 0;
        }
    }
    return entry_;
}

HBITMAP BitmapRef::GetHandle() {
    CachedBitmap* entry = Entry();
    return entry ? g_service.getHandle(entry) : nullptr;
}

Size BitmapRef::GetSize() {
    CachedBitmap* entry = Entry();
    return entry ? g_service.getSize(entry) : Size{};
}

int32_t BitmapRef::GetFrameCount() {
    CachedBitmap* entry = Entry();
    return entry ? g_service.getFrameCount(entry) : 1;
}

int32_t BitmapRef::GetFrameTime() {
    CachedBitmap* entry = Entry();
    return entry ? g_service.getFrameTime(entry) : 0;
}

bool BitmapRef::HasAlpha() {
    CachedBitmap* entry = Entry();
    return entry && g_service.hasAlpha(entry);
}

uint8_t BitmapRef::GetAlphaAt(int x, int y) {
    CachedBitmap* entry = Entry();
    return entry ? g_service.getAlphaAt(entry, x, y) : 255;
}

void BitmapRef::Draw(HDC dc, const Rect& destination, int horizontalMode, int verticalMode, uint8_t opacity) {
    Size size = GetSize();
    // GetSize is 0 × 0 without an entry, so this also covers having no bitmap.
    if (size.width <= 0 || size.height <= 0) return;
    DrawPart(dc, destination, Rect{0, 0, size.width, size.height}, horizontalMode, verticalMode, opacity);
}

void BitmapRef::DrawPart(HDC dc, const Rect& destination, const Rect& source, int horizontalMode, int verticalMode,
                         uint8_t opacity) {
    CachedBitmap* entry = Entry();
    if (entry) g_service.drawPart(entry, dc, destination, source, horizontalMode, verticalMode, opacity);
}
