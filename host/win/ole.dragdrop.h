#pragma once
// OLE data transfer and drag and drop of the Windows stand-in: the data object, drop source and
// drop target interfaces, storage media, CF_HDROP's DROPFILES block, registered clipboard
// formats, drop-target registration and DoDragDrop's modal loop.
//
// Kept from the platform:
// - RegisterDragDrop needs OleInitialize on the calling thread (E_OUTOFMEMORY without it, as the
//   platform answers), refuses a handle that is not a window (DRAGDROP_E_INVALIDHWND) and a
//   second registration (DRAGDROP_E_ALREADYREGISTERED), and holds a reference to the target until
//   RevokeDragDrop (DRAGDROP_E_NOTREGISTERED for a window without one).
// - ReleaseStgMedium frees an HGLOBAL medium with GlobalFree, releases a stream or storage, frees a
//   file name with CoTaskMemFree, unless the medium names a release object, which is released
//   instead; the medium is left TYMED_NULL.
// - RegisterClipboardFormatW shares the id space of RegisterWindowMessageW (the same id for the
//   same name, without regard to case, from 0xC000 up).
// - DoDragDrop is a modal loop on the calling thread: it takes the capture, pumps the thread's
//   messages (mouse and key messages are the loop's own and are not dispatched) and on every
//   mouse or key change asks the source's QueryContinueDrag (escape pressed, MK_ key state). While
//   the drag goes on it finds the target under the cursor (the window registered there, or its
//   nearest registered ancestor, among all the machine's windows), calls DragEnter, DragOver and
//   DragLeave with the key state, the screen point and the allowed effects (each answer limited
//   to the allowed ones), then GiveFeedback with the effect. When the drag ends the capture is let
//   go first; then, when the source asked for the drop, Drop goes to the target whose last answer was an effect (DragLeave to one whose answer was
//   none): DRAGDROP_S_DROP with the drop's effect limited to the allowed ones; a cancel, or a drop
//   nobody took, answers DRAGDROP_S_CANCEL with effect none. Target calls run on the target
//   window's own thread (handed over through its queue when that is another thread).
// Ours: a DoDragDrop while one runs on the machine answers E_UNEXPECTED; a WM_QUIT during the loop
// cancels the drag and is posted again.
// Failure switches: "RegisterDragDrop", "DoDragDrop" (each an HRESULT).
#include <cstdint>

#include "host/win/com.h"
#include "host/win/memory.h"
#include "host/win/ole.h"

using CLIPFORMAT = WORD;

constexpr UINT CF_HDROP = 15;

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;
constexpr DWORD TYMED_FILE = 2;
constexpr DWORD TYMED_ISTREAM = 4;
constexpr DWORD TYMED_ISTORAGE = 8;
constexpr DWORD TYMED_GDI = 16;

constexpr DWORD DROPEFFECT_NONE = 0;
constexpr DWORD DROPEFFECT_COPY = 1;
constexpr DWORD DROPEFFECT_MOVE = 2;
constexpr DWORD DROPEFFECT_LINK = 4;
constexpr DWORD DROPEFFECT_SCROLL = 0x80000000u;

// The Alt key in a drag's key state (the other MK_ flags are in host/win/user.input.h).
constexpr DWORD MK_ALT = 0x20;

constexpr HRESULT DRAGDROP_S_DROP = 0x00040100;
constexpr HRESULT DRAGDROP_S_CANCEL = 0x00040101;
constexpr HRESULT DRAGDROP_S_USEDEFAULTCURSORS = 0x00040102;
constexpr HRESULT DRAGDROP_E_NOTREGISTERED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT DRAGDROP_E_ALREADYREGISTERED = static_cast<HRESULT>(0x80040101u);
constexpr HRESULT DRAGDROP_E_INVALIDHWND = static_cast<HRESULT>(0x80040102u);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_LINDEX = static_cast<HRESULT>(0x80040068u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);
constexpr HRESULT DATA_S_SAMEFORMATETC = 0x00040130;
constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = static_cast<HRESULT>(0x80040003u);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);

struct POINTL {
    LONG x;
    LONG y;
};

struct DVTARGETDEVICE;
struct IEnumFORMATETC;
struct IAdviseSink;
struct IEnumSTATDATA;

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

struct STGMEDIUM {
    DWORD tymed;
    union {
        HGLOBAL hGlobal;
        LPOLESTR lpszFileName;
        IUnknown* pstm;  // a stream
        IUnknown* pstg;  // a storage
    };
    IUnknown* pUnkForRelease;
};

// The header of a CF_HDROP block: fixed-width little-endian fields, 20 bytes, followed (at
// pFiles bytes from the start) by the names, each with its terminator, and one more terminator.
struct DROPFILES {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};
static_assert(sizeof(DROPFILES) == 20);

struct IDataObject : IUnknown {
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT GetDataHere(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) = 0;
    virtual HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) = 0;
    virtual HRESULT EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
    virtual HRESULT EnumDAdvise(IEnumSTATDATA** advises) = 0;
};

struct IDropSource : IUnknown {
    virtual HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) = 0;
    virtual HRESULT GiveFeedback(DWORD effect) = 0;
};

struct IDropTarget : IUnknown {
    virtual HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragOver(DWORD keyState, POINTL point, DWORD* effect) = 0;
    virtual HRESULT DragLeave() = 0;
    virtual HRESULT Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) = 0;
};

extern const IID IID_IDataObject;
extern const IID IID_IDropSource;
extern const IID IID_IDropTarget;

HRESULT RegisterDragDrop(HWND window, IDropTarget* target);
HRESULT RevokeDragDrop(HWND window);
HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowedEffects, DWORD* effect);
void ReleaseStgMedium(STGMEDIUM* medium);
UINT RegisterClipboardFormatW(LPCWSTR name);

namespace hostwin {
// The drop target registered for a window, or null (no reference is added).
IDropTarget* RegisteredDropTarget(HWND window);
// Whether a DoDragDrop loop runs on the current machine.
bool DragLoopRunning();
}  // namespace hostwin
