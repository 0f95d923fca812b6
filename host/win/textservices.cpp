// The windowless text services of riched20.dll: one document driven by messages, laid out and
// drawn for a host that supplies the formats and property bits.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

#include "host/sim/Machine.h"
#include "host/sim/PeImage.h"
#include "host/win/inject.h"
#include "host/win/richedit.document.h"
#include "host/win/richedit.h"
#include "host/win/wide.h"

const IID IID_ITextHost = {0xC5BDD8D0, 0xD26E, 0x11CE, {0xA8, 0x9E, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};
const IID IID_ITextServices = {0x8D33F740, 0xCF58, 0x11CE, {0xA8, 0x9D, 0x00, 0xAA, 0x00, 0x6C, 0xAD, 0xC5}};

namespace hostwin {

namespace {

// Per-machine state: old picks the older minor version written into the library file, and
// liveServices counts TextServices objects not yet destroyed.
struct RichEditState {
    bool old = false;
    std::atomic<int> liveServices{0};
};

RichEditState& TextservicesState() { return sim::Machine::Current().State<RichEditState>(); }

// The library's file in the system folder, with the version resource its release has, so that
// callers read its version the way the system gives it.
void EnsureLibraryFile() {
    sim::Machine& machine = sim::Machine::Current();
    // The file version is 5.31.23.1230, or 5.0.23.1230 once the "riched20 old" switch has been
    // set.
    sim::FileVersionNumbers version{5, static_cast<uint16_t>(TextservicesState().old ? 0 : 31), 23, 1230};
    std::string path = machine.Folder("system") + "\\riched20.dll";
    machine.EnsureStandardFolders();
    // The file is written again on every call, so it reflects the switch state at the latest
    // creation.
    machine.disk().WriteFile(path, sim::MakeExecutableImage(sim::MakeVersionResource(version)));
}

// A negative or too large position means the end: with length 10, -1 and 15 both give 10, while 4
// stays 4.
LONG ResolveEnd(LONG position, LONG length) { return position < 0 || position > length ? length : position; }

class TextServices final : public ITextServices {
public:
    // The object keeps a reference on its host for its whole life and reads the host's formats and
    // bits at once, so messages sent before any drawing already see them.
    explicit TextServices(ITextHost* host) : host_(host) {
        host_->AddRef();
        ++TextservicesState().liveServices;
        ReadHost();
    }
    ~TextServices() override {
        --TextservicesState().liveServices;
        host_->Release();
    }

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        // Only IUnknown and ITextServices are answered, both with the same pointer; every other
        // interface gets E_NOINTERFACE with the out pointer cleared.
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_ITextServices)) return E_NOINTERFACE;
        *object = static_cast<ITextServices*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    // The count starts at 1 for the reference CreateTextServices hands out; the object deletes
    // itself on the last release.
    ULONG Release() override {
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }

    // Handles only the messages below; any other gives S_FALSE with a result of 0. A null pointer
    // argument returns E_INVALIDARG before result is written.
    HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        LRESULT answer = 0;
        HRESULT status = S_OK;
        switch (message) {
            case EM_EXSETSEL: {
                auto* range = reinterpret_cast<const CHARRANGE*>(lParam);
                if (!range) return E_INVALIDARG;
                LONG length = document_.Length();
                // Both ends are clamped and then ordered: on a 5-character document, {7, -1}
                // becomes {5, 5} and {4, 1} becomes {1, 4}; the answer is the new cpMax.
                selection_.cpMin = ResolveEnd(range->cpMin, length);
                selection_.cpMax = ResolveEnd(range->cpMax, length);
                if (selection_.cpMax < selection_.cpMin) std::swap(selection_.cpMin, selection_.cpMax);
                answer = selection_.cpMax;
                break;
            }
            case EM_EXGETSEL:
                if (!lParam) return E_INVALIDARG;
                *reinterpret_cast<CHARRANGE*>(lParam) = selection_;
                break;
            case EM_REPLACESEL: {
                auto* text = reinterpret_cast<LPCWSTR>(lParam);
                std::u16string_view inserted = text ? std::u16string_view(text) : std::u16string_view();
                // New text takes the format of the character before it, or the default at the start.
                RichFormat format = selection_.cpMin > 0 ? document_.FormatAt(selection_.cpMin - 1) : document_.DefaultFormat();
                document_.Replace(selection_.cpMin, selection_.cpMax, inserted, format);
                // The caret lands after the inserted text: replacing 2..5 with two characters
                // leaves the selection at 4..4 and answers 2. A null text deletes the selection.
                selection_.cpMin = selection_.cpMax = selection_.cpMin + static_cast<LONG>(inserted.size());
                answer = static_cast<LRESULT>(inserted.size());
                break;
            }
            case EM_SETCHARFORMAT: {
                auto* format = reinterpret_cast<const CHARFORMAT2W*>(lParam);
                // The structure must at least reach past cbSize, dwMask and dwEffects.
                if (!format || format->cbSize < sizeof(UINT) + sizeof(DWORD) * 2) return E_INVALIDARG;
                // SCF_ALL wins over SCF_SELECTION; with neither, only the default format changes,
                // merged with the given fields.
                if (wParam & SCF_ALL) document_.SetFormat(0, document_.Length(), *format);
                else if (wParam & SCF_SELECTION) document_.SetFormat(selection_.cpMin, selection_.cpMax, *format);
                else document_.SetDefaultFormat(ApplyCharFormat(document_.DefaultFormat(), *format));
                answer = 1;
                break;
            }
            case EM_GETCHARFORMAT: {
                auto* format = reinterpret_cast<CHARFORMAT2W*>(lParam);
                if (!format) return E_INVALIDARG;
                // With SCF_SELECTION the format is that of the character at the selection start;
                // otherwise the default.
                const RichFormat& of = wParam & SCF_SELECTION ? document_.FormatAt(selection_.cpMin) : document_.DefaultFormat();
                CHARFORMAT2W full = ToCharFormat(of);
                // At most the caller's cbSize bytes are written, capped at the full structure; a
                // cbSize of 0 counts as the full size.
                std::memcpy(format, &full, std::min<size_t>(format->cbSize ? format->cbSize : sizeof full, sizeof full));
                break;
            }
            case EM_SETTYPOGRAPHYOPTIONS:
                // lParam chooses which option bits change and wParam gives their values: from 0,
                // wParam 1 with lParam 3 gives 1.
                typography_ = (typography_ & ~static_cast<DWORD>(lParam)) | (static_cast<DWORD>(wParam) & static_cast<DWORD>(lParam));
                answer = 1;
                break;
            case EM_GETTYPOGRAPHYOPTIONS:
                answer = typography_;
                break;
            case 0x000E:  // WM_GETTEXTLENGTH
                answer = document_.Length();
                break;
            default:
                status = S_FALSE;
                break;
        }
        if (result) *result = answer;
        return status;
    }

    HRESULT TxDraw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC draw, HDC, const RECTL* bounds, const RECTL*, RECT*,
                   TextDrawContinue, DWORD, LONG) override {
        // The host is read again so that its current formats and bits apply; the text is laid out
        // to the width of bounds and drawn from its top-left corner, clipped to it.
        if (aspect != DVASPECT_CONTENT || !draw || !bounds) return E_INVALIDARG;
        ReadHost();
        RECT area{bounds->left, bounds->top, bounds->right, bounds->bottom};
        RichLayout layout = document_.Layout(draw, area.right - area.left, wordWrap_, Options());
        document_.Draw(draw, layout, POINT{area.left, area.top}, area, Options());
        return S_OK;
    }

    HRESULT TxGetNaturalSize(DWORD aspect, HDC draw, HDC, DVTARGETDEVICE*, DWORD mode, const SIZEL*, LONG* width,
                             LONG* height) override {
        if (aspect != DVASPECT_CONTENT || !width || !height) return E_INVALIDARG;
        // Only fitting to content is supported; *width comes in as the width to lay out and goes
        // back as the laid-out width, with *height the laid-out height.
        if (mode != TXTNS_FITTOCONTENT) return E_INVALIDARG;
        ReadHost();
        RichLayout layout = document_.Layout(draw, static_cast<int>(*width), wordWrap_, Options());
        *width = layout.width;
        *height = layout.height;
        return S_OK;
    }

    HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD bits) override {
        // Only the bits in mask change; the next ReadHost replaces all of them whenever the host
        // answers its property-bit query.
        propertyBits_ = (propertyBits_ & ~mask) | (bits & mask);
        return S_OK;
    }

    HRESULT TxGetText(WCHAR** text) override {
        if (!text) return E_INVALIDARG;
        const std::u16string& content = document_.Text();
        // The copy includes the terminator and is allocated with CoTaskMemAlloc, so the caller
        // frees it with CoTaskMemFree.
        auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((content.size() + 1) * sizeof(WCHAR)));
        if (!copy) return E_OUTOFMEMORY;
        std::memcpy(copy, content.c_str(), (content.size() + 1) * sizeof(WCHAR));
        *text = copy;
        return S_OK;
    }
    HRESULT TxSetText(LPCWSTR text) override {
        // All text is replaced in the default format and the selection goes back to the start; a
        // null text empties the document.
        document_.Replace(0, document_.Length(), text ? text : u"", document_.DefaultFormat());
        selection_ = {0, 0};
        return S_OK;
    }

    // Not used by our callers: the services stay inactive and windowless.
    HRESULT TxGetHScroll(LONG*, LONG*, LONG*, LONG*, BOOL*) override { return E_NOTIMPL; }
    HRESULT TxGetVScroll(LONG*, LONG*, LONG*, LONG*, BOOL*) override { return E_NOTIMPL; }
    HRESULT OnTxSetCursor(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, const RECT*, INT, INT) override { return E_NOTIMPL; }
    HRESULT TxQueryHitPoint(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, const RECT*, INT, INT, DWORD*) override {
        return E_NOTIMPL;
    }
    // Activation changes nothing here and always succeeds.
    HRESULT OnTxInPlaceActivate(const RECT*) override { return S_OK; }
    HRESULT OnTxInPlaceDeactivate() override { return S_OK; }
    HRESULT OnTxUIActivate() override { return S_OK; }
    HRESULT OnTxUIDeactivate() override { return S_OK; }
    HRESULT TxGetCurTargetX(LONG*) override { return E_NOTIMPL; }
    HRESULT TxGetBaseLinePos(LONG*) override { return E_NOTIMPL; }
    HRESULT TxGetDropTarget(void**) override { return E_NOTIMPL; }
    HRESULT TxGetCachedSize(DWORD*, DWORD*) override { return E_NOTIMPL; }

private:
    ITextHost* host_;
    std::atomic<ULONG> refs_{1};
    RichDocument document_;
    CHARRANGE selection_{0, 0};
    DWORD propertyBits_ = 0;
    DWORD typography_ = 0;
    bool wordWrap_ = true;
    // Paragraph settings from the host: alignment, and the first tab stop in twips, 720 until the
    // host gives one.
    WORD alignment_ = PFA_LEFT;
    int tabTwips_ = 720;

    // The formats and bits the host gives, asked again before each layout as the system does.
    void ReadHost() {
        const CHARFORMAT2W* charFormat = nullptr;
        if (host_->TxGetCharFormat(&charFormat) == S_OK && charFormat) {
            RichFormat base;
            base.colour = GetDefaultColour();
            document_.SetDefaultFormat(ApplyCharFormat(base, *charFormat));
        }
        const PARAFORMAT2* paraFormat = nullptr;
        if (host_->TxGetParaFormat(&paraFormat) == S_OK && paraFormat) {
            if (paraFormat->dwMask & PFM_ALIGNMENT) alignment_ = paraFormat->wAlignment;
            // Only a positive first tab stop is used, with its top byte masked off.
            if ((paraFormat->dwMask & PFM_TABSTOPS) && paraFormat->cTabCount > 0 && paraFormat->rgxTabs[0] > 0)
                tabTwips_ = paraFormat->rgxTabs[0] & 0x00FFFFFF;
        }
        DWORD bits = 0;
        // All bits are requested; when the host fails, the word-wrap setting and bits from earlier
        // reads stay.
        if (host_->TxGetPropertyBits(0xFFFFFFFFu, &bits) == S_OK) {
            wordWrap_ = (bits & TXTBIT_WORDWRAP) != 0;
            propertyBits_ = bits;
        }
    }
    COLORREF GetDefaultColour() { return host_->TxGetSysColor(8 /* COLOR_WINDOWTEXT */); }

    RichDrawOptions Options() {
        RichDrawOptions options;
        options.alignment = alignment_;
        options.tabTwips = tabTwips_;
        LONG position = -1;
        // The accelerator position is passed to drawing only when the host shows accelerators and
        // answers the query; otherwise it stays -1.
        if ((propertyBits_ & TXTBIT_SHOWACCELERATOR) && host_->TxGetAcceleratorPos(&position) == S_OK)
            options.acceleratorPosition = position;
        return options;
    }
};

}  // namespace

// Returns true for the two rich-edit switch names it knows and false for any other name.
bool SetRichEditSwitch(std::string_view name) {
    sim::Machine& machine = sim::Machine::Current();
    if (name == "riched20 missing") {
        // The file goes with the library: the loader would otherwise find it in the system folder
        // on the disk and load it from there.
        machine.libraries.RemoveLibrary("riched20.dll");
        const std::string path = machine.Folder("system") + "\\riched20.dll";
        // The file is deleted on the host side and the simulated disk forgets it; a file that is
        // not there is left alone.
        if (const sim::ResolvedPath file = machine.disk().Resolve(path); file && machine.disk().Exists(path)) {
            std::error_code ignored;
            std::filesystem::remove(file.host, ignored);
            machine.disk().Forget(file.host);
        }
        return true;
    }
    if (name == "riched20 old") {
        TextservicesState().old = true;
        return true;
    }
    return false;
}

int LiveTextServices() { return TextservicesState().liveServices.load(); }

}  // namespace hostwin

HRESULT CreateTextServices(IUnknown* outer, ITextHost* host, IUnknown** services) {
    if (!services) return E_INVALIDARG;
    *services = nullptr;
    // Checks run in this order, so a null services pointer is the only failure that leaves
    // *services unwritten.
    if (!host) return E_INVALIDARG;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (auto code = hostwin::InjectedCode("CreateTextServices")) return static_cast<HRESULT>(*code);
    hostwin::EnsureLibraryFile();
    *services = static_cast<ITextServices*>(new hostwin::TextServices(host));
    return S_OK;
}
