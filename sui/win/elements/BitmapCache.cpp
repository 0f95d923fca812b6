/*
 * Keeps the process-wide list of shared bitmap entries behind the image service: Acquire finds or
 * adds a listed entry by its exact identifier and counts a holder, each getter goes through Load,
 * which reads the resource once, decodes it and applies the identifier's parameters, and Release
 * deletes an entry with its last holder. Entries made by CreateFromData are decoded at once and
 * never listed. When the cache state is destroyed, held entries lose their bitmaps and are marked
 * orphaned, so Load fails for them and Release only deletes them.
 */
#include "sui/win/elements/BitmapCache.h"

#include <new>
#include <vector>

#include "sui/core/CorePlatform.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/PropertyValues.h"
#include "sui/core/SuiResult.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/ResourceReference.h"
#include "sui/win/elements/BitmapTransforms.h"
#include "sui/win/elements/ColorConversions.h"
#include "sui/win/elements/ImageDecoding.h"
#include "sui/win/elements/ImageDrawing.h"

namespace {

// Raised after every successful decode, private entries included, and lowered only by FreeBitmap.
int g_liveBitmaps = 0;

// One line of the framework's trace about an image.
void TraceImage(const WCHAR* name, const WCHAR* what) {
    SuiString line;
    // When formatting fails, nothing is traced.
    if (line.Format(u"SUI image \"%1\": %2\r\n", name, what)) SuiTraceText(line.c_str());
}

// Nulling the handle makes a second call do nothing, so the count drops once per bitmap.
void FreeBitmap(HBITMAP& bitmap) {
    if (!bitmap) return;
    DeleteObject(bitmap);
    bitmap = nullptr;
    --g_liveBitmaps;
}

}  // namespace

// The listed entries.
struct BitmapCacheState {
    // Pointers only; an entry's life follows its holder count, and Release takes it out of this
    // list before deleting it.
    std::vector<CachedBitmap*> entries;

    BitmapCacheState() = default;
    BitmapCacheState(const BitmapCacheState&) = delete;
    BitmapCacheState& operator=(const BitmapCacheState&) = delete;
    // Entries still held lose their bitmaps and go with their last holder.
    ~BitmapCacheState() {
        // Clearing listed_ keeps a later Release away from the list, and orphaned_ makes Load fail
        // from then on.
        for (CachedBitmap* entry : entries) {
            FreeBitmap(entry->bitmap_);
            entry->listed_ = false;
            entry->orphaned_ = true;
        }
    }
};

namespace {

BitmapCacheState* g_cache = nullptr;

// The names ApplyParameters acts on; any other parameter is only traced.
bool IsKnownParameter(const SuiString& name) {
    for (const WCHAR* known : {u"TintColor", u"Lighten", u"Darken", u"FlipHorizontal", u"FlipVertical"})
        if (name.Equals(known)) return true;
    return false;
}

// The identifier's parameters, in their fixed order; one that does not parse is left out.
void ApplyParameters(const ResourceReference& reference, HBITMAP bitmap, const WCHAR* name) {
    for (const ResourceReference::Parameter& parameter : reference.GetParameters()) {
        SuiString what;
        if (!IsKnownParameter(parameter.name) && what.Format(u"the unknown parameter \"%1\" is ignored", parameter.name.c_str()))
            TraceImage(name, what.c_str());
    }
    bool ok = false;
    // A parameter with empty text is skipped.
    if (const WCHAR* tint = reference.GetParameter(u"TintColor"); *tint) {
        Color colour = ParseColor(tint, ok);
        if (!ok) TraceImage(name, u"TintColor is not a colour");
        else if (!colour.IsTransparent()) {
            COLORREF rgb = ToColorRef(colour);
            uint8_t hue = 0, saturation = 0;
            RgbToHls(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb), &hue, nullptr, &saturation);
            TintBitmap(bitmap, hue, saturation);
        }
    }
    // Lighten runs before Darken, and an amount of 0 skips the step; the first letter picks the
    // function.
    for (const WCHAR* parameterName : {u"Lighten", u"Darken"}) {
        const WCHAR* text = reference.GetParameter(parameterName);
        if (!*text) continue;
        // Reset on each round so a success from the previous parameter does not carry over.
        ok = false;
        uint8_t amount = ParseByte(text, &ok);
        if (!ok) TraceImage(name, u"Lighten and Darken take 0 to 255");
        else if (amount != 0) (parameterName[0] == u'L' ? LightenBitmap : DarkenBitmap)(bitmap, amount);
    }
    // Only the exact text "true" flips the bitmap.
    if (StringsEqual(reference.GetParameter(u"FlipHorizontal"), u"true")) FlipBitmapHorizontally(bitmap);
    if (StringsEqual(reference.GetParameter(u"FlipVertical"), u"true")) FlipBitmapVertically(bitmap);
}

}  // namespace

CachedBitmap* BitmapCache::Acquire(const WCHAR* identifier) {
    BitmapCacheState* cache = ObtainFrameworkSingleton(g_cache);
    if (!cache) return nullptr;
    CachedBitmap* found = nullptr;
    // Names match as exact text, so "Logo.png" and "file:Logo.png" make two entries.
    for (CachedBitmap* entry : cache->entries)
        if (StringsEqual(entry->GetName(), identifier)) {
            found = entry;
            break;
        }
    if (!found) {
        found = new (std::nothrow) CachedBitmap;
        // A null identifier is stored as empty text; a failed name copy or a full list deletes the
        // new entry and answers null.
        if (!found || !found->name_.Assign(identifier ? identifier : u"")) {
            delete found;
            return nullptr;
        }
        try {
            cache->entries.push_back(found);
        } catch (const std::bad_alloc&) {
            delete found;
            return nullptr;
        }
        found->listed_ = true;
    }
    // A new entry starts at 0, so its first holder makes it 1.
    ++found->refCount_;
    return found;
}

CachedBitmap* BitmapCache::CreateFromData(const void* bytes, int length) {
    auto* entry = new (std::nothrow) CachedBitmap;
    if (!entry) return nullptr;
    entry->loadAttempted_ = true;
    // Without data, or when decoding fails, the entry is still returned with loadAttempted_ set,
    // so Load never retries and the getters answer null, an empty size, or 255 from GetAlphaAt.
    if (bytes && length > 0) {
        DecodedImageFacts facts;
        const auto* data = static_cast<const uint8_t*>(bytes);
        entry->bitmap_ = DecodeImage(data, data + length, facts);
        if (entry->bitmap_) {
            ++g_liveBitmaps;
            entry->hasAlpha_ = facts.hasAlpha;
            entry->frameCount_ = facts.frameCount;
            entry->frameTimeMs_ = facts.frameTimeMs;
        } else {
            TraceImage(u"(data)", u"the data is no image");
        }
    }
    entry->refCount_ = 1;
    return entry;
}

void BitmapCache::Release(CachedBitmap* entry) {
    // Example: two Acquire calls and one Release leave the count at 1 and the entry alive.
    if (!entry || --entry->refCount_ > 0) return;
    // Private and orphaned entries are not listed, and after the cache is gone there is no list to
    // leave.
    if (entry->listed_ && g_cache) std::erase(g_cache->entries, entry);
    FreeBitmap(entry->bitmap_);
    delete entry;
}

// Clearing loadAttempted_ makes the next getter load and transform again; entries and holder
// counts stay, and private entries keep their bitmaps because they are not listed.
void BitmapCache::FreeAllBitmaps() {
    if (!g_cache) return;
    for (CachedBitmap* entry : g_cache->entries) {
        FreeBitmap(entry->bitmap_);
        entry->loadAttempted_ = false;
        entry->hasAlpha_ = false;
        entry->frameCount_ = 1;
        entry->frameTimeMs_ = 0;
    }
}

int BitmapCache::LiveBitmapCount() { return g_liveBitmaps; }
int BitmapCache::EntryCount() { return g_cache ? static_cast<int>(g_cache->entries.size()) : 0; }

bool BitmapCache::Load(CachedBitmap* entry) {
    if (!entry || entry->orphaned_) return false;
    // A loaded bitmap answers true; a failed attempt answers false without retrying until
    // FreeAllBitmaps clears the flag.
    if (entry->bitmap_ || entry->loadAttempted_) return entry->bitmap_ != nullptr;
    entry->loadAttempted_ = true;
    const WCHAR* name = entry->GetName();
    ResourceReference reference(name);
    if (!reference.IsValid()) {
        TraceImage(name, GetSuiResultMessage(kSuiInvalidResourceId));
        return false;
    }
    ResourceData data = LoadResourceData(reference, kImageResourceType);
    // A resource that reports success with no bytes is traced as not loaded; the data is freed on
    // every path.
    if (data.result != kSuiOk || data.size == 0) {
        TraceImage(name, GetSuiResultMessage(data.result != kSuiOk ? data.result : kSuiResourceNotLoaded));
        data.Free();
        return false;
    }
    DecodedImageFacts facts;
    const auto* bytes = static_cast<const uint8_t*>(data.data);
    entry->bitmap_ = DecodeImage(bytes, bytes + data.size, facts);
    data.Free();
    if (!entry->bitmap_) {
        TraceImage(name, u"the data is no image");
        return false;
    }
    ++g_liveBitmaps;
    entry->hasAlpha_ = facts.hasAlpha;
    entry->frameCount_ = facts.frameCount;
    entry->frameTimeMs_ = facts.frameTimeMs;
    // The parameters change the cached bitmap itself, so every holder of the identifier sees the
    // transformed image.
    ApplyParameters(reference, entry->bitmap_, name);
    return true;
}

HBITMAP BitmapCache::GetHandle(CachedBitmap* entry) { return Load(entry) ? entry->bitmap_ : nullptr; }

Size BitmapCache::GetSize(CachedBitmap* entry) {
    BITMAP info{};
    if (!Load(entry) || !GetObjectW(entry->bitmap_, sizeof info, &info)) return Size{};
    return Size{info.bmWidth, info.bmHeight};
}

int32_t BitmapCache::GetFrameCount(CachedBitmap* entry) {
    if (!entry) return 1;
    // When loading fails, frameCount_ keeps its default of 1.
    Load(entry);
    return entry->frameCount_;
}

int32_t BitmapCache::GetFrameTime(CachedBitmap* entry) {
    if (!entry) return 0;
    Load(entry);
    return entry->frameTimeMs_;
}

bool BitmapCache::HasAlpha(CachedBitmap* entry) { return Load(entry) && entry->hasAlpha_; }

uint8_t BitmapCache::GetAlphaAt(CachedBitmap* entry, int x, int y) {
    // Without a bitmap every point reads as fully opaque.
    return Load(entry) ? GetBitmapAlphaAt(entry->bitmap_, x, y) : 255;
}

void BitmapCache::DrawPart(CachedBitmap* entry, HDC dc, const Rect& destination, const Rect& source,
                           int horizontalMode, int verticalMode, uint8_t opacity) {
    if (!Load(entry)) return;
    DrawBitmapPart(entry->bitmap_, entry->hasAlpha_, dc, destination, source, horizontalMode, verticalMode, opacity);
}

void BitmapCache::InstallImageService() {
    // Fills the service table with this class's static functions and hands it to SetImageService.
    ImageService service;
    service.acquire = &Acquire;
    service.createFromData = &CreateFromData;
    service.release = &Release;
    service.getHandle = &GetHandle;
    service.getSize = &GetSize;
    service.getFrameCount = &GetFrameCount;
    service.getFrameTime = &GetFrameTime;
    service.hasAlpha = &HasAlpha;
    service.getAlphaAt = &GetAlphaAt;
    service.drawPart = &DrawPart;
    SetImageService(service);
}
