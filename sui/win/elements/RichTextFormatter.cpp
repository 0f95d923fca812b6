/*
 * Lays out and draws a list of runs through a windowless rich edit control. The helper is the
 * ITextHost passed to the create function of riched20.dll, and it keeps the ITextServices it gets
 * back. Runs are appended at the end of the control's text, each with its own character format;
 * Measure and Draw ask the services for a natural size and draw into a DC. When the library cannot
 * be loaded, is judged unsuitable, or formatting is disabled, the same calls draw the accumulated
 * plain text in one fallback font. Lifetime combines a COM reference count, a busy count held by
 * Busy during each operation, and a dying flag; DeleteIfDone deletes only when no operation runs
 * and no reference remains.
 */
#include "sui/win/elements/RichTextFormatter.h"

#include <algorithm>
#include <new>
#include <vector>

#include "host/win/library.h"
#include "host/win/user.paint.h"
#include "host/win/versioninfo.h"
#include "sui/core/EnumTables.h"
#include "sui/core/FrameworkLifetime.h"
#include "sui/core/SuiText.h"
#include "sui/win/core/LengthScaling.h"
#include "sui/win/core/ScreenMetrics.h"
#include "sui/win/core/TextDrawing.h"
#include "sui/win/core/WindowBase.h"

namespace {

// Incremented in the constructor and decremented in the destructor; read by GetLiveCount.
int liveFormatters = 0;
// Set by SetDisabled and checked only in CreateServices, so a helper keeps the mode it was created
// with.
bool formatterDisabled = false;

// Whether the process's rich-edit library can lay out our runs, decided once for each runtime:
// yes when msftedit.dll is loaded; else when riched20.dll is of release 5 or later with a minor
// version other than 0 (5.0 lays runs out wrongly).
enum class Suitability { Unknown, Yes, No };
// A shutdown callback resets this to Unknown, so the next runtime checks again.
Suitability suitability = Suitability::Unknown;

// Any failure while reading the version gives false, so the helper falls back to plain drawing.
// Example: 5.30 gives true; 5.0 and 6.0 give false because their minor part is 0.
bool RichEditVersionIsSuitable() {
    if (GetModuleHandleW(u"msftedit.dll")) return true;
    HMODULE riched = GetModuleHandleW(u"riched20.dll");
    if (!riched) return false;
    WCHAR path[260] = {};
    if (!GetModuleFileNameW(riched, path, 260)) return false;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(path, &handle);
    if (!size) return false;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(path, handle, size, block.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), u"\\", reinterpret_cast<void**>(&info), &length) || !info) return false;
    return HIWORD(info->dwFileVersionMS) >= 5 && LOWORD(info->dwFileVersionMS) != 0;
}

// The shutdown callback is registered only on the first check of each runtime.
bool RichEditIsSuitable() {
    if (suitability == Suitability::Unknown) {
        suitability = RichEditVersionIsSuitable() ? Suitability::Yes : Suitability::No;
        SuiAddShutdownCallback([](void*) { suitability = Suitability::Unknown; }, nullptr);
    }
    return suitability == Suitability::Yes;
}

// Twips per point of the framework's sizes: 20, scaled when the framework draws at another DPI
// than the screen's.
double TwipsPerPoint() {
    // Example: a framework at 144 dpi on a 96 dpi screen gives 30 twips per point, so a 9-point
    // font becomes a yHeight of 270.
    int framework = GetFrameworkDpi();
    int screen = GetScreenDpi();
    return framework == screen || screen <= 0 ? 20.0 : 20.0 * framework / screen;
}

// Under right-to-left, left and right swap, so the default alignment becomes PFA_RIGHT and
// kAlignRight becomes PFA_LEFT. One tab stop is set at 720 twips, half an inch.
PARAFORMAT2 MakeParaFormat(int32_t alignment, bool rightToLeft) {
    PARAFORMAT2 format{};
    format.cbSize = sizeof format;
    format.dwMask = 0x8001003F;
    if (alignment == kAlignCenter) format.wAlignment = PFA_CENTER;
    else if (alignment == kAlignRight) format.wAlignment = rightToLeft ? PFA_LEFT : PFA_RIGHT;
    else format.wAlignment = rightToLeft ? PFA_RIGHT : PFA_LEFT;
    format.wEffects = rightToLeft ? PFE_RTLPARA : 0;
    format.cTabCount = 1;
    format.rgxTabs[0] = 720;
    return format;
}

// The position, in the text with its markers removed, of the character after the first single
// '&' (a CR LF pair and a "&&" pair each count as one character); -1 without one.
LONG MnemonicPosition(const WCHAR* text) {
    // Example: "Sa&ve" returns 2. For "A&&B&C", the "&&" counts as one character, so it returns 3,
    // the position of C in "A&BC". A trailing single '&', as in "End&", returns -1.
    LONG position = 0;
    for (const WCHAR* p = text; *p; ++p, ++position) {
        if (p[0] == u'\r' && p[1] == u'\n') {
            ++p;
            continue;
        }
        if (*p != u'&') continue;
        if (p[1] == u'&') {
            ++p;
            continue;
        }
        return p[1] ? position : -1;
    }
    return -1;
}

}  // namespace

// Only italic and underline are set as effects, with an automatic background; the weight is copied
// as it is.
CHARFORMAT2W MakeRichTextCharFormat(const RichTextFont& font, Color colour) {
    CHARFORMAT2W format{};
    format.cbSize = sizeof format;
    format.dwMask = 0xFC480006;
    format.dwEffects = CFE_AUTOBACKCOLOR | (font.italic ? CFE_ITALIC : 0) | (font.underline ? CFE_UNDERLINE : 0);
    format.yHeight = static_cast<LONG>(TwipsPerPoint() * font.size);
    format.wWeight = static_cast<WORD>(font.weight);
    format.crTextColor = ToColorRef(colour);
    // Cut to 31 units so that the field keeps its terminating NUL.
    const WCHAR* face = font.face ? font.face : u"";
    // szFaceName is zeroed by the value-initialisation above, so copying at most LF_FACESIZE - 1
    // characters leaves a NUL at the end.
    for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) format.szFaceName[i] = face[i];
    return format;
}

// Holds BusyCount up for one operation; the deletion rule runs when it ends.
class RichTextFormatterHelper::Busy {
public:
    // Declared first in each operation, so it is destroyed last and no member is touched after its
    // destructor may have deleted the helper.
    explicit Busy(RichTextFormatterHelper& formatter) : formatter_(formatter) { ++formatter_.busyCount_; }
    ~Busy() {
        --formatter_.busyCount_;
        formatter_.DeleteIfDone();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    RichTextFormatterHelper& formatter_;
};

// The helper is returned even when CreateServices fails; it then works in fallback mode.
RichTextFormatterHelper* RichTextFormatterHelper::Create(const RichTextFont& font, Color colour,
                                                         const RichTextFormatterOptions& options) {
    auto* formatter = new (std::nothrow) RichTextFormatterHelper(font, colour, options);
    if (formatter) formatter->CreateServices();
    return formatter;
}

RichTextFormatterHelper::RichTextFormatterHelper(const RichTextFont& font, Color colour,
                                                 const RichTextFormatterOptions& options)
    : wordWrap_(options.wordWrap),
      prefixMode_(options.showAccelerator ? 2 : 0),
      rightToLeft_(options.rightToLeft),
      verticalAlignment_(options.verticalAlignment),
      charFormat_(MakeRichTextCharFormat(font, colour)),
      paraFormat_(MakeParaFormat(options.horizontalAlignment, options.rightToLeft)),
      colour_(colour) {
    // The fallback font covers the path without services.
    ++liveFormatters;
    fallbackFont_.Set(font.face, font.size, font.italic, font.weight, font.underline);
}

void RichTextFormatterHelper::CreateServices() {
    // Each helper loads the library itself and frees it in its destructor, so the library stays
    // loaded while the services exist.
    library_ = LoadLibraryW(u"riched20.dll");
    if (!library_) return;
    // The create function is looked up by ordinal, and the helper passes itself as the text host.
    auto create = ProcAs<HRESULT(IUnknown*, ITextHost*, IUnknown**)>(
        GetProcAddress(library_, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(4))));
    IUnknown* created = nullptr;
    if (!create || create(nullptr, this, &created) != S_OK || !created) return;
    // When the library is unsuitable or formatting is disabled, the created object is still
    // released below and services_ stays null.
    if (RichEditIsSuitable() && !formatterDisabled) {
        void* services = nullptr;
        if (created->QueryInterface(IID_ITextServices, &services) == S_OK) services_ = static_cast<ITextServices*>(services);
        if (rightToLeft_ && services_) services_->TxSendMessage(EM_SETTYPOGRAPHYOPTIONS, 0x1000, 0x1000, nullptr);
    }
    // Drops the creation reference; services_ holds its own reference obtained from
    // QueryInterface.
    created->Release();
}

// dying_ is set before the release, so Release does not delete the helper again when the services
// drop their reference to their host.
RichTextFormatterHelper::~RichTextFormatterHelper() {
    if (services_) {
        dying_ = true;
        ITextServices* services = services_;
        services_ = nullptr;
        services->Release();
    }
    if (library_) FreeLibrary(library_);
    --liveFormatters;
}

// Returns while an operation is running or while the services are already being released.
void RichTextFormatterHelper::DeleteIfDone() {
    if (busyCount_ > 0 || dying_) return;
    // The services hold a reference to us: let them go first, dying, so that their release does
    // not delete us from inside this call; then go when nobody else holds us.
    if (services_) {
        dying_ = true;
        ITextServices* services = services_;
        services_ = nullptr;
        services->Release();
        dying_ = false;
    }
    if (refCount_ == 0) delete this;
}

// RichText calls this in place of delete; it lowers the busy count when it is above zero, then
// applies the deletion rule.
void RichTextFormatterHelper::LetGo() {
    if (busyCount_ > 0) --busyCount_;
    DeleteIfDone();
}

int RichTextFormatterHelper::GetLiveCount() { return liveFormatters; }

// Every live window gets OnSystemSettingsChanged on each real change.
void RichTextFormatterHelper::SetDisabled(bool disabled) {
    if (formatterDisabled == disabled) return;
    formatterDisabled = disabled;
    WindowBase::ForEachLiveWindow([](WindowBase& window) { window.OnSystemSettingsChanged(); });
}

bool RichTextFormatterHelper::IsDisabled() { return formatterDisabled; }

// Empty runs are skipped. The text always joins plainText_ for the fallback path. With services,
// the selection moves to the end, the insertion point is read, and the text is inserted there. The
// run from that point to the end is then formatted, and the selection returns to the start.
void RichTextFormatterHelper::AppendRun(const WCHAR* text, const RichTextFont& font, Color colour) {
    if (!text || !*text) return;
    Busy busy(*this);
    plainText_.Append(text);
    if (!services_) return;
    CHARRANGE end{-1, -1};
    services_->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end), nullptr);
    CHARRANGE at{};
    services_->TxSendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&at), nullptr);
    SuiString inserted(text);
    if (prefixMode_ != 0) {
        // Only the first mnemonic across all runs is kept, as an offset into the control's text.
        // Example: after "File " (5 characters), a run "&Open" gives at.cpMin 5 and position 0, so
        // the offset is 5.
        if (acceleratorPosition_ == -1) {
            LONG position = MnemonicPosition(text);
            if (position >= 0) acceleratorPosition_ = at.cpMin + position;
        }
        // Markers are removed so that the control's text matches the recorded offsets.
        inserted.RemoveMnemonicMarkers();
    }
    services_->TxSendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(inserted.c_str()), nullptr);
    CHARRANGE run{at.cpMin, -1};
    services_->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&run), nullptr);
    CHARFORMAT2W format = MakeRichTextCharFormat(font, colour);
    services_->TxSendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format), nullptr);
    CHARRANGE start{0, 0};
    services_->TxSendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start), nullptr);
}

Size RichTextFormatterHelper::Measure(int32_t maxWidth) {
    Busy busy(*this);
    Size size{};
    // The width is clamped to 0..32767: -10 becomes 0 and 50000 becomes 32767.
    LONG width = std::min<int32_t>(std::max<int32_t>(maxWidth, 0), 32767);
    HDC screen = GetDC(nullptr);
    if (!screen) return size;
    if (services_) {
        SIZEL extent{width, 1};
        LONG w1 = width, h1 = 1;
        if (services_->TxGetNaturalSize(DVASPECT_CONTENT, screen, nullptr, nullptr, TXTNS_FITTOCONTENT, &extent, &w1, &h1) ==
            S_OK) {
            // As narrow as the text allows, unless narrowing would add lines.
            LONG w2 = w1, h2 = 1;
            // The second pass starts from the width found by the first; if it comes out taller,
            // the full width is used instead.
            services_->TxGetNaturalSize(DVASPECT_CONTENT, screen, nullptr, nullptr, TXTNS_FITTOCONTENT, &extent, &w2, &h2);
            if (h1 < h2) w1 = width;
            size = Size{static_cast<int32_t>(w1), static_cast<int32_t>(h1)};
        }
    } else {
        // With accelerators on, the fallback measures with prefix handling so that '&' markers
        // take no width.
        int prefix = prefixMode_ != 0 ? 1 : 0;
        HFONT font = fallbackFont_.GetHandle();
        size = wordWrap_ ? MeasureTextEx(screen, plainText_.c_str(), font, prefix, rightToLeft_, width)
                         : MeasureText(screen, plainText_.c_str(), font, prefix, rightToLeft_);
    }
    ReleaseDC(nullptr, screen);
    return size;
}

void RichTextFormatterHelper::Draw(HDC dc, bool showAccelerators, const Rect& rect) {
    Busy busy(*this);
    // Mode 1 shows the accelerator and mode 2 hides it, which TxGetAcceleratorPos reflects; a
    // helper built with accelerators off stays at 0.
    if (prefixMode_ != 0) prefixMode_ = showAccelerators ? 1 : 2;
    if (services_) {
        Rect area = rect;
        // Centre or bottom alignment measures the text at the area's width. Example: an area 40
        // high with text 16 high leaves 24, which moves the top down 24 for bottom or 12 for
        // centre.
        if (verticalAlignment_ != kAlignTop) {
            int32_t free = area.Height() - Measure(area.Width()).height;
            if (free > 0) area.top += verticalAlignment_ == kAlignBottom ? free : free / 2;
        }
        // Tells the services the accelerator bit changed, so they query the host again for the
        // accelerator position.
        services_->OnTxPropertyBitsChange(TXTBIT_SHOWACCELERATOR, TXTBIT_SHOWACCELERATOR);
        RECTL bounds{area.left, area.top, area.right, area.bottom};
        services_->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, nullptr, nullptr, 0,
                          TXTVIEW_INACTIVE);
        return;
    }
    TextDrawRequest request;
    request.dc = dc;
    request.text = plainText_.c_str();
    request.font = fallbackFont_.GetHandle();
    request.prefixMode = prefixMode_;
    request.textColor = colour_;
    // Alignment is read back from the paragraph format, so the fallback also gets the value
    // swapped for right-to-left.
    request.horizontal = paraFormat_.wAlignment == PFA_CENTER  ? kAlignCenter
                         : paraFormat_.wAlignment == PFA_RIGHT ? kAlignRight
                                                               : kAlignLeft;
    request.vertical = verticalAlignment_;
    request.rightToLeft = rightToLeft_;
    request.wordWrap = wordWrap_;
    request.rect = rect;
    DrawTextInRect(request);
}

// Only IUnknown and ITextHost are answered, both with the same ITextHost pointer and an added
// reference.
HRESULT RichTextFormatterHelper::QueryInterface(REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITextHost)) return E_NOINTERFACE;
    *object = static_cast<ITextHost*>(this);
    AddRef();
    return S_OK;
}

ULONG RichTextFormatterHelper::AddRef() { return static_cast<ULONG>(++refCount_); }

// The count never goes below zero; deletion also waits for no operation to be running and for the
// helper not to be dying.
ULONG RichTextFormatterHelper::Release() {
    if (refCount_ > 0) --refCount_;
    ULONG left = static_cast<ULONG>(refCount_);
    // While dying the formatter is already on its way out: the services' last release of their
    // host must not delete it a second time.
    if (refCount_ == 0 && busyCount_ == 0 && !dying_) {
        delete this;
        return 0;
    }
    return left;
}

// The client rect and inset are empty; drawing bounds come only from those passed to TxDraw.
HRESULT RichTextFormatterHelper::TxGetClientRect(RECT* rect) {
    if (rect) *rect = RECT{};
    return S_OK;
}

HRESULT RichTextFormatterHelper::TxGetViewInset(RECT* rect) {
    if (rect) *rect = RECT{};
    return S_OK;
}

HRESULT RichTextFormatterHelper::TxGetCharFormat(const CHARFORMAT2W** format) {
    if (format) *format = &charFormat_;
    return S_OK;
}

HRESULT RichTextFormatterHelper::TxGetParaFormat(const PARAFORMAT2** format) {
    if (format) *format = &paraFormat_;
    return S_OK;
}

HRESULT RichTextFormatterHelper::TxGetBackStyle(LONG* style) {
    if (style) *style = TXTBACK_TRANSPARENT;
    return S_OK;
}

// Imposes no practical length limit on the control's text.
HRESULT RichTextFormatterHelper::TxGetMaxLength(DWORD* length) {
    if (length) *length = 0xFFFFFFFFu;
    return S_OK;
}

HRESULT RichTextFormatterHelper::TxGetScrollBars(DWORD* bars) {
    if (bars) *bars = 0;
    return S_OK;
}

HRESULT RichTextFormatterHelper::TxGetAcceleratorPos(LONG* position) {
    // Reports the position only in mode 1 and -1 otherwise, so the control underlines a character
    // only when accelerators are shown.
    if (position) *position = prefixMode_ == 1 ? acceleratorPosition_ : -1;
    return S_OK;
}

// Always multiline rich text on the current background, with the accelerator and word-wrap bits
// added from the helper's settings and limited by the caller's mask.
HRESULT RichTextFormatterHelper::TxGetPropertyBits(DWORD mask, DWORD* bits) {
    DWORD value = TXTBIT_RICHTEXT | TXTBIT_MULTILINE | TXTBIT_USECURRENTBKG;
    if (prefixMode_ != 0) value |= TXTBIT_SHOWACCELERATOR;
    if (wordWrap_) value |= TXTBIT_WORDWRAP;
    if (bits) *bits = mask & value & 0x00FFFFFF;
    return S_OK;
}

HRESULT RichTextFormatterHelper::TxGetSelectionBarWidth(LONG* width) {
    if (width) *width = 0;
    return S_OK;
}
