/*
 * Shares GDI fonts among their holders. Acquire finds an active font with the same face, size,
 * weight, italic and underline, takes one back from the spare slots, or makes a new one, and
 * counts the holder. Release lowers the count and moves a font no one holds into a spare slot,
 * evicting older spares in turn once all slots are full. GetHandle creates each HFONT only when
 * first asked, and g_liveHandles counts those not yet deleted. When the framework state is torn
 * down, fonts still held are marked orphaned and deleted by their last Release.
 */
#include "sui/win/elements/FontCache.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "host/win/user.paint.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/FontDescription.h"
#include "sui/win/core/LengthScaling.h"

namespace {

// The largest font height GDI is asked for: a larger size is a mistake of the markup.
constexpr double kMaxFontHeight = 32767;

// Incremented only after a successful CreateFontIndirectW and decremented only in DeleteHandle.
int g_liveHandles = 0;

}  // namespace

// The fonts in use, in the order they were made or taken back, and the spare slots.
struct FontCacheState {
    std::vector<CachedFont*> active;
    CachedFont* spare[FontCache::kSpareSlots] = {};
    // Slot last filled or replaced; when every slot is full, the slot after it is evicted, so
    // eviction goes round the slots in turn.
    int lastSpare = 0;

    FontCacheState() = default;
    FontCacheState(const FontCacheState&) = delete;
    FontCacheState& operator=(const FontCacheState&) = delete;
    // Spare fonts go; fonts still held lose their handles and go with their last holder.
    ~FontCacheState() {
        for (CachedFont*& font : spare) {
            Destroy(font);
            font = nullptr;
        }
        // Held fonts stay allocated because holders still point at them; orphaned_ makes GetHandle
        // return null and Release delete them.
        for (CachedFont* font : active) {
            DeleteHandle(*font);
            font->orphaned_ = true;
        }
    }

    static void DeleteHandle(CachedFont& font) {
        if (!font.handle_) return;
        DeleteObject(font.handle_);
        font.handle_ = nullptr;
        --g_liveHandles;
    }
    static void Destroy(CachedFont* font) {
        if (!font) return;
        DeleteHandle(*font);
        delete font;
    }
};

namespace {

FontCacheState* g_fontCacheCache = nullptr;

bool SameFont(const CachedFont& font, const WCHAR* face, float size, int32_t weight, bool italic, bool underline) {
    return StringsEqual(font.GetFace(), face) && font.GetSize() == size && font.GetWeight() == weight &&
           font.GetItalic() == italic && font.GetUnderline() == underline;
}

// The DPI fonts are made for: the framework's when it scales, else 96.
int FontDpi() { return GetFrameworkDpi(); }

}  // namespace

CachedFont* FontCache::Acquire(const WCHAR* face, float size, int32_t weight, bool italic, bool underline) {
    // The state is created on first use; when the framework gives none, nothing can be acquired.
    FontCacheState* cache = ObtainFrameworkSingleton(g_fontCacheCache);
    if (!cache) return nullptr;
    CachedFont* found = nullptr;
    // Linear search with exact float comparison, so 12 and 12.0001 give two separate fonts.
    for (CachedFont* font : cache->active)
        if (SameFont(*font, face, size, weight, italic, underline)) {
            found = font;
            break;
        }
    if (!found) {
        // A matching spare is taken out of its slot and goes back to the active list with its
        // handle kept.
        for (CachedFont*& slot : cache->spare)
            if (slot && SameFont(*slot, face, size, weight, italic, underline)) {
                found = slot;
                slot = nullptr;
                break;
            }
        if (!found) {
            found = new (std::nothrow) CachedFont;
            // A null face is stored as empty.
            if (!found || !found->face_.Assign(face ? face : u"")) {
                delete found;
                return nullptr;
            }
            found->size_ = size;
            found->weight_ = weight;
            found->italic_ = italic;
            found->underline_ = underline;
        }
        // If the list cannot grow, the font is destroyed, even one just taken from a spare slot.
        try {
            cache->active.push_back(found);
        } catch (const std::bad_alloc&) {
            FontCacheState::Destroy(found);
            return nullptr;
        }
    }
    ++found->useCount_;
    return found;
}

void FontCache::Release(CachedFont* font) {
    // Null is ignored, and nothing more happens until the count falls to 0.
    if (!font || --font->useCount_ > 0) return;
    // An orphaned font, or any font released when no state exists, is deleted outright.
    if (font->orphaned_ || !g_fontCacheCache) {
        FontCacheState::Destroy(font);
        return;
    }
    FontCacheState& cache = *g_fontCacheCache;
    // Leaves the active list but keeps its handle, so a later Acquire gets it back ready to use.
    std::erase(cache.active, font);
    for (int i = 0; i < kSpareSlots; ++i)
        if (!cache.spare[i]) {
            cache.spare[i] = font;
            cache.lastSpare = i;
            return;
        }
    // Example: if lastSpare is the final slot, it wraps to slot 0, whose font is destroyed and
    // replaced.
    cache.lastSpare = (cache.lastSpare + 1) % kSpareSlots;
    FontCacheState::Destroy(cache.spare[cache.lastSpare]);
    cache.spare[cache.lastSpare] = font;
}

HFONT FontCache::GetHandle(CachedFont* font) {
    if (!font || font->orphaned_) return nullptr;
    if (font->handle_) return font->handle_;
    LOGFONTW logFont{};
    // The face field holds 31 characters and the terminator: a longer name is cut.
    const WCHAR* face = font->face_.c_str();
    for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) logFont.lfFaceName[i] = face[i];
    // A size that is no number asks for the mapper's default height (0) rather than an undefined one.
    double height = static_cast<double>(FontDpi()) * font->size_ / 72.0 + 0.5;
    // The height is capped at kMaxFontHeight, and zero or negative sizes give 0.
    height = height > 0 ? std::min(height, kMaxFontHeight) : 0.0;
    logFont.lfHeight = -static_cast<LONG>(height);
    logFont.lfWeight = font->weight_;
    logFont.lfItalic = font->italic_ ? 1 : 0;
    logFont.lfUnderline = font->underline_ ? 1 : 0;
    HDC screen = GetDC(nullptr);
    // The colour depth of the screen, or 32 without a screen DC; a depth of 8 bits or fewer turns
    // antialiasing off.
    int depth = screen ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 32;
    if (screen) ReleaseDC(nullptr, screen);
    logFont.lfQuality = depth < 9 ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY;
    font->handle_ = CreateFontIndirectW(&logFont);
    // A failed creation leaves handle_ null, so the next call tries again.
    if (font->handle_) ++g_liveHandles;
    return font->handle_;
}

void FontCache::DestroyAllHandles() {
    if (!g_fontCacheCache) return;
    // Fonts and their counts stay; only the handles go, and GetHandle makes them again on demand.
    for (CachedFont* font : g_fontCacheCache->active) FontCacheState::DeleteHandle(*font);
    for (CachedFont* font : g_fontCacheCache->spare)
        if (font) FontCacheState::DeleteHandle(*font);
}

int FontCache::GetLiveHandleCount() { return g_liveHandles; }

CachedFont* FontCache::GetSpare(int slot) {
    // A slot out of range, or no state at all, gives null.
    return g_fontCacheCache && slot >= 0 && slot < kSpareSlots ? g_fontCacheCache->spare[slot] : nullptr;
}

bool FontRef::Set(const WCHAR* face, float size, bool italic, int32_t weight, bool underline) {
    // The old font is dropped first, so setting the same font again while this is its only holder
    // sends it to a spare slot and straight back, keeping its handle.
    Release();
    font_ = FontCache::Acquire(face, size, weight, italic, underline);
    return font_ != nullptr;
}

bool FontRef::SetFromDescription(const FontDescription& description) {
    // Set takes italic before weight and passes them on to Acquire in Acquire's own order.
    return Set(description.GetFace(), description.GetSize(), description.GetItalic(), description.GetWeight(),
               description.GetUnderline());
}

void FontRef::Release() {
    FontCache::Release(font_);
    font_ = nullptr;
}
