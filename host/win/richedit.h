#pragma once
// The rich-edit library of the Windows stand-in ("riched20.dll"): the windowless text services
// (CreateTextServices, exported by name and as ordinal 4, with ITextServices over a host's
// ITextHost) and the window class "RichEdit20W" (registered from the process's start), both over
// one document model laid out by greedy wrapping across runs and drawn through GDI.
//
// Kept from the platform: the messages below with their selection rules (-1 as the end of the
// text), the character format's mask and effects, the natural size that fits the content, RTF
// streamed in through the caller's callback (the subset of host/win/rtfreader.h), a read-only
// control that scrolls vertically, EM_EXLIMITTEXT lifting the 32,767-character default limit.
// Not kept: typing into the control (ours are read-only; EM_REPLACESEL edits a writable one), undo,
// IME, OLE objects, tables, bidirectional layout, printing, words broken inside a too-narrow line.
//
// Machine switches (hostwin::SetRichEditSwitch): "riched20 missing" takes the library away
// (LoadLibraryW fails), "riched20 old" gives its file a 5.0 version resource.
#include <string_view>

#include "host/win/com.h"
#include "host/win/gdi.text.h"
#include "host/win/user.edit.h"  // the messages and styles it shares with the EDIT class
#include "host/win/windows.h"

// ---- Messages and their structures -------------------------------------------------------------
constexpr UINT EM_LINESCROLL = 0x00B6;
constexpr UINT EM_EXGETSEL = 0x0434;      // 1076
constexpr UINT EM_EXLIMITTEXT = 0x0435;   // 1077
constexpr UINT EM_EXSETSEL = 0x0437;      // 1079
constexpr UINT EM_GETCHARFORMAT = 0x043A;
constexpr UINT EM_GETLIMITTEXT = 0x0425;
constexpr UINT EM_SETCHARFORMAT = 0x0444;  // 1092
constexpr UINT EM_STREAMIN = 0x0449;
constexpr UINT EM_SETTYPOGRAPHYOPTIONS = 0x04CC;  // 1228
constexpr UINT EM_GETTYPOGRAPHYOPTIONS = 0x04CD;


struct CHARRANGE {
    LONG cpMin;
    LONG cpMax;
};

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_OFFSET = 0x10000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_WEIGHT = 0x00400000;
constexpr DWORD CFM_BACKCOLOR = 0x04000000;
constexpr DWORD CFE_BOLD = 0x00000001;
constexpr DWORD CFE_ITALIC = 0x00000002;
constexpr DWORD CFE_UNDERLINE = 0x00000004;
constexpr DWORD CFE_AUTOCOLOR = 0x40000000;
constexpr DWORD CFE_AUTOBACKCOLOR = 0x04000000;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

// The character format (CHARFORMAT2W): 116 bytes, the face a 32-unit field.
struct CHARFORMAT2W {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;  // twips
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    WCHAR szFaceName[LF_FACESIZE];
    WORD wWeight;
    SHORT sSpacing;
    COLORREF crBackColor;
    LCID lcid;
    DWORD dwReserved;
    SHORT sStyle;
    WORD wKerning;
    BYTE bUnderlineType;
    BYTE bAnimation;
    BYTE bRevAuthor;
    BYTE bReserved1;
};
static_assert(sizeof(CHARFORMAT2W) == 116, "the system's character format");

constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_TABSTOPS = 0x00000010;
constexpr DWORD PFM_NUMBERING = 0x00000020;
constexpr DWORD PFM_RTLPARA = 0x00010000;
constexpr DWORD PFM_OFFSETINDENT = 0x80000000;
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFE_RTLPARA = 0x0001;
constexpr int MAX_TAB_STOPS = 32;

// The paragraph format (PARAFORMAT2): 188 bytes.
struct PARAFORMAT2 {
    UINT cbSize;
    DWORD dwMask;
    WORD wNumbering;
    WORD wEffects;
    LONG dxStartIndent;
    LONG dxRightIndent;
    LONG dxOffset;
    WORD wAlignment;
    SHORT cTabCount;
    LONG rgxTabs[MAX_TAB_STOPS];
    LONG dySpaceBefore;
    LONG dySpaceAfter;
    LONG dyLineSpacing;
    SHORT sStyle;
    BYTE bLineSpacingRule;
    BYTE bOutlineLevel;
    WORD wShadingWeight;
    WORD wShadingStyle;
    WORD wNumberingStart;
    WORD wNumberingStyle;
    WORD wNumberingTab;
    WORD wBorderSpace;
    WORD wBorderWidth;
    WORD wBorders;
};
static_assert(sizeof(PARAFORMAT2) == 188, "the system's paragraph format");

// EM_STREAMIN: the control calls the callback until it delivers no bytes (or answers non-zero).
using EDITSTREAMCALLBACK = DWORD (*)(DWORD_PTR cookie, BYTE* buffer, LONG count, LONG* done);
struct EDITSTREAM {
    DWORD_PTR dwCookie;
    DWORD dwError;
    EDITSTREAMCALLBACK pfnCallback;
};
constexpr WPARAM SF_TEXT = 0x0001;
constexpr WPARAM SF_RTF = 0x0002;
constexpr WPARAM SFF_SELECTION = 0x8000;
constexpr WPARAM SFF_PLAINRTF = 0x4000;

// ---- Windowless text services -------------------------------------------------------------------
constexpr DWORD TXTBIT_RICHTEXT = 0x1;
constexpr DWORD TXTBIT_MULTILINE = 0x2;
constexpr DWORD TXTBIT_READONLY = 0x4;
constexpr DWORD TXTBIT_SHOWACCELERATOR = 0x8;
constexpr DWORD TXTBIT_WORDWRAP = 0x400;
constexpr DWORD TXTBIT_USECURRENTBKG = 0x200000;
constexpr DWORD TXTNS_FITTOCONTENT = 1;
constexpr LONG TXTVIEW_ACTIVE = 0;
constexpr LONG TXTVIEW_INACTIVE = -1;
constexpr LONG TXTBACK_TRANSPARENT = 0;
constexpr LONG TXTBACK_OPAQUE = 1;

struct DVTARGETDEVICE;
struct SIZEL {
    LONG cx;
    LONG cy;
};
struct RECTL {
    LONG left, top, right, bottom;
};
using HIMC = void*;

// The host's side: the text services ask it for their window-less surroundings and formats.
struct ITextHost : IUnknown {
    virtual HDC TxGetDC() = 0;
    virtual INT TxReleaseDC(HDC dc) = 0;
    virtual BOOL TxShowScrollBar(INT bar, BOOL show) = 0;
    virtual BOOL TxEnableScrollBar(INT bar, INT arrows) = 0;
    virtual BOOL TxSetScrollRange(INT bar, LONG minimum, INT maximum, BOOL redraw) = 0;
    virtual BOOL TxSetScrollPos(INT bar, INT position, BOOL redraw) = 0;
    virtual void TxInvalidateRect(const RECT* rect, BOOL mode) = 0;
    virtual void TxViewChange(BOOL update) = 0;
    virtual BOOL TxCreateCaret(HBITMAP bitmap, INT width, INT height) = 0;
    virtual BOOL TxShowCaret(BOOL show) = 0;
    virtual BOOL TxSetCaretPos(INT x, INT y) = 0;
    virtual BOOL TxSetTimer(UINT id, UINT timeout) = 0;
    virtual void TxKillTimer(UINT id) = 0;
    virtual void TxScrollWindowEx(INT dx, INT dy, const RECT* scroll, const RECT* clip, HRGN update, RECT* updated,
                                  UINT flags) = 0;
    virtual void TxSetCapture(BOOL capture) = 0;
    virtual void TxSetFocus() = 0;
    virtual void TxSetCursor(HCURSOR cursor, BOOL text) = 0;
    virtual BOOL TxScreenToClient(POINT* point) = 0;
    virtual BOOL TxClientToScreen(POINT* point) = 0;
    virtual HRESULT TxActivate(LONG* oldState) = 0;
    virtual HRESULT TxDeactivate(LONG newState) = 0;
    virtual HRESULT TxGetClientRect(RECT* rect) = 0;
    virtual HRESULT TxGetViewInset(RECT* rect) = 0;
    virtual HRESULT TxGetCharFormat(const CHARFORMAT2W** format) = 0;
    virtual HRESULT TxGetParaFormat(const PARAFORMAT2** format) = 0;
    virtual COLORREF TxGetSysColor(int index) = 0;
    virtual HRESULT TxGetBackStyle(LONG* style) = 0;
    virtual HRESULT TxGetMaxLength(DWORD* length) = 0;
    virtual HRESULT TxGetScrollBars(DWORD* bars) = 0;
    virtual HRESULT TxGetPasswordChar(WCHAR* character) = 0;
    virtual HRESULT TxGetAcceleratorPos(LONG* position) = 0;
    virtual HRESULT TxGetExtent(SIZEL* extent) = 0;
    virtual HRESULT OnTxCharFormatChange(const CHARFORMAT2W* format) = 0;
    virtual HRESULT OnTxParaFormatChange(const PARAFORMAT2* format) = 0;
    virtual HRESULT TxGetPropertyBits(DWORD mask, DWORD* bits) = 0;
    virtual HRESULT TxNotify(DWORD code, void* data) = 0;
    virtual HIMC TxImmGetContext() = 0;
    virtual void TxImmReleaseContext(HIMC context) = 0;
    virtual HRESULT TxGetSelectionBarWidth(LONG* width) = 0;
};
extern const IID IID_ITextHost;

using TextDrawContinue = BOOL (*)(DWORD);

struct ITextServices : IUnknown {
    virtual HRESULT TxSendMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
    virtual HRESULT TxDraw(DWORD aspect, LONG index, void* aspectData, DVTARGETDEVICE* device, HDC draw, HDC target,
                           const RECTL* bounds, const RECTL* metafileBounds, RECT* update, TextDrawContinue callback,
                           DWORD continueData, LONG viewId) = 0;
    virtual HRESULT TxGetHScroll(LONG* minimum, LONG* maximum, LONG* position, LONG* page, BOOL* enabled) = 0;
    virtual HRESULT TxGetVScroll(LONG* minimum, LONG* maximum, LONG* position, LONG* page, BOOL* enabled) = 0;
    virtual HRESULT OnTxSetCursor(DWORD aspect, LONG index, void* aspectData, DVTARGETDEVICE* device, HDC draw,
                                  HDC target, const RECT* client, INT x, INT y) = 0;
    virtual HRESULT TxQueryHitPoint(DWORD aspect, LONG index, void* aspectData, DVTARGETDEVICE* device, HDC draw,
                                    HDC target, const RECT* client, INT x, INT y, DWORD* hit) = 0;
    virtual HRESULT OnTxInPlaceActivate(const RECT* client) = 0;
    virtual HRESULT OnTxInPlaceDeactivate() = 0;
    virtual HRESULT OnTxUIActivate() = 0;
    virtual HRESULT OnTxUIDeactivate() = 0;
    virtual HRESULT TxGetText(WCHAR** text) = 0;  // a BSTR in the system; here CoTaskMemAlloc'd
    virtual HRESULT TxSetText(LPCWSTR text) = 0;
    virtual HRESULT TxGetCurTargetX(LONG* x) = 0;
    virtual HRESULT TxGetBaseLinePos(LONG* position) = 0;
    virtual HRESULT TxGetNaturalSize(DWORD aspect, HDC draw, HDC target, DVTARGETDEVICE* device, DWORD mode,
                                     const SIZEL* extent, LONG* width, LONG* height) = 0;
    virtual HRESULT TxGetDropTarget(void** target) = 0;
    virtual HRESULT OnTxPropertyBitsChange(DWORD mask, DWORD bits) = 0;
    virtual HRESULT TxGetCachedSize(DWORD* width, DWORD* height) = 0;
};
extern const IID IID_ITextServices;

// Ordinal 4 of riched20.dll. The services hold one reference to the host while they live and
// release it when they go.
HRESULT CreateTextServices(IUnknown* outer, ITextHost* host, IUnknown** services);
using PCreateTextServices = HRESULT (*)(IUnknown*, ITextHost*, IUnknown**);

namespace hostwin {

// "riched20 missing" or "riched20 old" on the current machine; false for another name.
bool SetRichEditSwitch(std::string_view name);
// Text services alive on the current machine, for tests of their owners' counts.
int LiveTextServices();
// Registers the system's window classes ("RichEdit20W") on first use of the machine's windows.
void EnsureRichEditClass();

}  // namespace hostwin
