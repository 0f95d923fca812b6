#pragma once
// Lays out and draws the runs of a RichText with several ranges: a windowless rich-edit control
// (the system's text services, "riched20.dll" ordinal 4) whose host this object is, or, when the
// library is missing or too old or the framework's switch says so, the runs' plain text in the
// first font and colour.
//
// Lifetime: the RichText holds the formatter (BusyCount 1) and lets it go with LetGo; COM holders
// count in RefCount. The text services keep a reference to their host, so the formatter cannot wait
// for RefCount 0 before it releases them: when its own hold ends it marks itself dying, releases
// the services (whose release of their host must not delete it again) and goes once no other
// holder is left.
#include "host/win/richedit.h"
#include "sui/core/SuiString.h"
#include "sui/win/core/Color.h"
#include "sui/win/core/Geometry.h"
#include "sui/win/elements/FontCache.h"

struct RichTextFont {
    const WCHAR* face = u"";
    float size = 9.0f;
    bool italic = false;
    int32_t weight = 400;
    bool underline = false;
};

struct RichTextFormatterOptions {
    bool wordWrap = true;
    bool showAccelerator = false;
    bool rightToLeft = false;
    int32_t horizontalAlignment = 0;
    int32_t verticalAlignment = 0;
};

class RichTextFormatterHelper final : public ITextHost {
public:
    // Null without memory. The caller holds the new formatter until it calls LetGo.
    static RichTextFormatterHelper* Create(const RichTextFont& font, Color colour, const RichTextFormatterOptions& options);

    void AppendRun(const WCHAR* text, const RichTextFont& font, Color colour);
    Size Measure(int32_t maxWidth);
    void Draw(HDC dc, bool showAccelerators, const Rect& rect);
    void LetGo();

    bool UsesTextServices() const { return services_ != nullptr; }
    const WCHAR* GetPlainText() const { return plainText_.c_str(); }
    const CHARFORMAT2W& GetCharFormat() const { return charFormat_; }
    LONG GetAcceleratorPosition() const { return acceleratorPosition_; }
    // Formatters alive in the process (tests of their lifetime).
    static int GetLiveCount();

    // The framework's switch: new formatters never use the text services (every window lays out and
    // repaints when it changes).
    static void SetDisabled(bool disabled);
    static bool IsDisabled();

    // ITextHost (and IUnknown).
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HDC TxGetDC() override { return nullptr; }
    INT TxReleaseDC(HDC) override { return 1; }
    BOOL TxShowScrollBar(INT, BOOL) override { return FALSE; }
    BOOL TxEnableScrollBar(INT, INT) override { return FALSE; }
    BOOL TxSetScrollRange(INT, LONG, INT, BOOL) override { return FALSE; }
    BOOL TxSetScrollPos(INT, INT, BOOL) override { return FALSE; }
    void TxInvalidateRect(const RECT*, BOOL) override {}
    void TxViewChange(BOOL) override {}
    BOOL TxCreateCaret(HBITMAP, INT, INT) override { return FALSE; }
    BOOL TxShowCaret(BOOL) override { return FALSE; }
    BOOL TxSetCaretPos(INT, INT) override { return FALSE; }
    BOOL TxSetTimer(UINT, UINT) override { return FALSE; }
    void TxKillTimer(UINT) override {}
    void TxScrollWindowEx(INT, INT, const RECT*, const RECT*, HRGN, RECT*, UINT) override {}
    void TxSetCapture(BOOL) override {}
    void TxSetFocus() override {}
    void TxSetCursor(HCURSOR, BOOL) override {}
    BOOL TxScreenToClient(POINT*) override { return FALSE; }
    BOOL TxClientToScreen(POINT*) override { return FALSE; }
    HRESULT TxActivate(LONG*) override { return S_OK; }
    HRESULT TxDeactivate(LONG) override { return S_OK; }
    HRESULT TxGetClientRect(RECT* rect) override;
    HRESULT TxGetViewInset(RECT* rect) override;
    HRESULT TxGetCharFormat(const CHARFORMAT2W** format) override;
    HRESULT TxGetParaFormat(const PARAFORMAT2** format) override;
    COLORREF TxGetSysColor(int index) override { return GetSysColor(index); }
    HRESULT TxGetBackStyle(LONG* style) override;
    HRESULT TxGetMaxLength(DWORD* length) override;
    HRESULT TxGetScrollBars(DWORD* bars) override;
    HRESULT TxGetPasswordChar(WCHAR*) override { return S_FALSE; }
    HRESULT TxGetAcceleratorPos(LONG* position) override;
    HRESULT TxGetExtent(SIZEL*) override { return E_NOTIMPL; }
    HRESULT OnTxCharFormatChange(const CHARFORMAT2W*) override { return S_OK; }
    HRESULT OnTxParaFormatChange(const PARAFORMAT2*) override { return S_OK; }
    HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) override;
    HRESULT TxNotify(DWORD, void*) override { return S_OK; }
    HIMC TxImmGetContext() override { return nullptr; }
    void TxImmReleaseContext(HIMC) override {}
    HRESULT TxGetSelectionBarWidth(LONG* width) override;

private:
    RichTextFormatterHelper(const RichTextFont& font, Color colour, const RichTextFormatterOptions& options);
    ~RichTextFormatterHelper() override;
    void CreateServices();
    // The deletion rule, after each operation, LetGo and Release.
    void DeleteIfDone();

    class Busy;

    int32_t busyCount_ = 1;
    int32_t refCount_ = 0;
    bool dying_ = false;
    bool wordWrap_;
    int32_t prefixMode_;
    bool rightToLeft_;
    LONG acceleratorPosition_ = -1;
    int32_t verticalAlignment_;
    CHARFORMAT2W charFormat_{};
    PARAFORMAT2 paraFormat_{};
    ITextServices* services_ = nullptr;
    HMODULE library_ = nullptr;
    SuiString plainText_;
    Color colour_;
    FontRef fallbackFont_;
};

// The character format of a run: every field the framework sets, the face cut to the field's 31
// units (a longer face would leave no room for the terminating NUL).
CHARFORMAT2W MakeRichTextCharFormat(const RichTextFont& font, Color colour);
