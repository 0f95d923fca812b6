#pragma once
// The framework's shared GDI fonts: one CachedFont per distinct face, size, weight, italic and
// underline in use, counted by its users, its handle made when it is first drawn with. Fonts that
// nobody uses any more wait in four spare slots with their handles (the last released kept, the
// oldest of them destroyed), so that elements that take their font again on every measure and
// paint do not make and delete GDI fonts each time.
//
// The cache lives while the framework runs (made on first use, torn down at SuiUninitialize); a
// font still held then loses its handle and goes with its last holder. UI thread only.
#include <cstdint>

#include "host/win/gdi.text.h"
#include "sui/core/SuiString.h"

class FontDescription;

class CachedFont {
public:
    const WCHAR* GetFace() const { return face_.c_str(); }
    float GetSize() const { return size_; }
    int32_t GetWeight() const { return weight_; }
    bool GetItalic() const { return italic_; }
    bool GetUnderline() const { return underline_; }
    int32_t GetUseCount() const { return useCount_; }
    bool HasHandle() const { return handle_ != nullptr; }

private:
    friend class FontCache;
    friend struct FontCacheState;
    SuiString face_;
    float size_ = 0;
    int32_t weight_ = 400;
    bool italic_ = false;
    bool underline_ = false;
    int32_t useCount_ = 0;
    HFONT handle_ = nullptr;
    bool orphaned_ = false;  // the cache went while the font was held
};

class FontCache {
public:
    static constexpr int kSpareSlots = 4;

    // The font in use with those attributes (exact size), else a spare one, else a new one; one use
    // more. Null without a running framework or without memory.
    static CachedFont* Acquire(const WCHAR* face, float size, int32_t weight, bool italic, bool underline);
    // One use less; a font nobody uses goes to a spare slot (an empty one, else the one after the
    // slot filled last, whose font is destroyed). Nothing for null.
    static void Release(CachedFont* font);
    // The font's handle, made on first request: the face (31 characters at most), the height of its
    // size at the framework's DPI (at most 32767 pixels), the weight, italic and underline,
    // non-antialiased on screens of 8 bits per pixel and below. Null for null, or when the font
    // cannot be made (the next request tries again).
    static HFONT GetHandle(CachedFont* font);
    // Deletes every font's handle (the fonts stay, and make new handles when next drawn with), so
    // that a change of DPI, colour depth or theme reaches them.
    static void DestroyAllHandles();
    // Live font handles the cache made (a diagnostic).
    static int GetLiveHandleCount();
    // For tests: the font in a spare slot, or null.
    static CachedFont* GetSpare(int slot);
};

// Holds one cached font for as long as its owner measures or draws with it.
class FontRef {
public:
    FontRef() = default;
    FontRef(const FontRef&) = delete;
    FontRef& operator=(const FontRef&) = delete;
    ~FontRef() { Release(); }

    // Releases what was held, then holds the font with these attributes (mind the order: italic
    // before weight). False when none can be had.
    bool Set(const WCHAR* face, float size, bool italic, int32_t weight, bool underline);
    bool SetFromDescription(const FontDescription& description);
    void Release();
    HFONT GetHandle() const { return FontCache::GetHandle(font_); }
    CachedFont* Get() const { return font_; }

private:
    CachedFont* font_ = nullptr;
};
