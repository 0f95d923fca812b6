/*
 * Declares the COM interfaces, records and constants that an OLE container and an embedded control
 * exchange, with no behaviour of their own. The usual flow runs as follows. The container hands
 * its IOleClientSite to IOleObject::SetClientSite, then calls DoVerb with an in-place verb. The
 * control queries that site for IOleInPlaceSite and asks GetWindowContext for its frame and
 * rectangles. Events run the other way through IConnectionPoint cookies, and commands run through
 * IOleCommandTarget. The VT_BYREF helpers store a borrowed pointer in the variant's punkVal slot
 * instead of using a separate field.
 */
#pragma once
// OLE embedding of the Windows stand-in: the interfaces a container and an embedded control speak
// (client site, in-place site and object, frame, control site, connection points, command
// target), automation call parameters and the in-place verbs. Declarations only: the containers
// are the product's elements, the controls the stand-in's (host/win/browser.h) or a test's.
#include "host/win/messages.h"
#include "host/win/oleacc.h"
#include "host/win/servprov.h"
#include "host/win/variant.h"

// ---- Automation calls ------------------------------------------------------------------------
constexpr VARTYPE VT_VARIANT = 12;
// A flag ORed onto a base type rather than a type of its own. For example, VT_BYREF | VT_VARIANT
// is 0x400C, a pointer to a VARIANT.
constexpr VARTYPE VT_BYREF = 0x4000;
// Returned in place of a dispatch id for a name that GetIDsOfNames does not know.
constexpr DISPID DISPID_UNKNOWN = -1;
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
// These HRESULTs have the high bit set, so they are written unsigned and cast. They come out
// negative, which is what FAILED tests for.
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);
constexpr HRESULT INPLACE_E_NOTOOLSPACE = static_cast<HRESULT>(0x800401A1u);
constexpr HRESULT OLECMDERR_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040100u);
constexpr HRESULT OLECMDERR_E_UNKNOWNGROUP = static_cast<HRESULT>(0x80040104u);

// By-reference values of VT_BYREF variants live beside the plain ones.
inline VARIANT* VariantRef(const VARIANT& value) { return static_cast<VARIANT*>(static_cast<void*>(value.punkVal)); }
// Like VariantRef, this reads the punkVal slot as another pointer type. It only makes sense for a
// variant built by MakeByRef around a VARIANT_BOOL.
inline VARIANT_BOOL* BoolRef(const VARIANT& value) {
    return static_cast<VARIANT_BOOL*>(static_cast<void*>(value.punkVal));
}
// A VT_BYREF variant pointing at `target` (a VARIANT or a VARIANT_BOOL).
inline VARIANT MakeByRef(VARTYPE type, void* target) {
    // Value-initialised, so every field other than vt and punkVal is zero.
    VARIANT value{};
    // The OR promotes to int, so the result is cast back to VARTYPE.
    value.vt = static_cast<VARTYPE>(VT_BYREF | type);
    // The variant only borrows `target`, and nothing is reference-counted. The target must outlive
    // every use of the returned variant.
    value.punkVal = static_cast<IUnknown*>(target);
    return value;
}

// For a call f(a, b) with no named arguments: rgvarg[0] is b, rgvarg[1] is a, and cArgs is 2.
// Named arguments take the first cNamedArgs slots of rgvarg, paired with rgdispidNamedArgs.
struct DISPPARAMS {
    VARIANTARG* rgvarg;  // the arguments in reverse order
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

// Filled by the called side to describe an error. pfnDeferredFillIn, when non-null, is called to
// fill the remaining fields later.
struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    HRESULT scode;
};

// ---- Connection points -----------------------------------------------------------------------
struct IConnectionPointContainer;
struct IEnumConnections;
struct IEnumConnectionPoints;

// Advise hands back a cookie, and only that cookie detaches the sink again through Unadvise. An
// unknown cookie is answered with CONNECT_E_NOCONNECTION; a sink lacking the outgoing interface
// gets CONNECT_E_CANNOTCONNECT.
struct IConnectionPoint : IUnknown {
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};

// FindConnectionPoint is keyed by the IID of the outgoing (event) interface, not by the
// container's own interfaces.
struct IConnectionPointContainer : IUnknown {
    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;
};

extern const IID IID_IConnectionPoint;
extern const IID IID_IConnectionPointContainer;

// ---- Embedding ----------------------------------------------------------------------------------
constexpr LONG OLEIVERB_PRIMARY = 0;
// Negative verbs are standard actions. Zero and positive numbers are the object's own verbs, and 0
// is its primary one.
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
// The save option passed to IOleObject::Close.
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;

// Forward declarations only: these types appear solely behind pointers here, so their layouts are
// not needed.
struct IMoniker;
struct IOleContainer;
struct IOleInPlaceActiveObject;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct IOleAdviseHolder;
struct IEnumOLEVERB;
struct IEnumSTATDATA;
struct IAdviseSink;
struct IDataObject;
struct IStream;
struct IBindCtx;
struct IEnumUnknown;
struct FORMATETC;
struct STGMEDIUM;
struct LOGPALETTE;

// The caller sets cb to the structure's size before passing it to GetWindowContext.
struct OLEINPLACEFRAMEINFO {
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    void* haccel;
    UINT cAccelEntries;
};

struct IOleClientSite : IUnknown {
    virtual HRESULT SaveObject() = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT GetContainer(IOleContainer** container) = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

// Activation calls CanInPlaceActivate, OnInPlaceActivate, GetWindowContext, then OnUIActivate.
// Deactivation undoes this in reverse: OnUIDeactivate, then OnInPlaceDeactivate.
struct IOleInPlaceSite : IOleWindow {
    virtual HRESULT CanInPlaceActivate() = 0;
    virtual HRESULT OnInPlaceActivate() = 0;
    virtual HRESULT OnUIActivate() = 0;
    // The frame and document window come back AddRef'd and the caller releases them; the document
    // may be null. Both rectangles are in the client coordinates of the site's window.
    virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, RECT* position,
                                     RECT* clip, OLEINPLACEFRAMEINFO* frameInfo) = 0;
    virtual HRESULT Scroll(SIZE extent) = 0;
    virtual HRESULT OnUIDeactivate(BOOL undoable) = 0;
    virtual HRESULT OnInPlaceDeactivate() = 0;
    virtual HRESULT DiscardUndoState() = 0;
    virtual HRESULT DeactivateAndUndo() = 0;
    virtual HRESULT OnPosRectChange(const RECT* position) = 0;
};

struct IOleObject : IUnknown {
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR container, LPCOLESTR object) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT SetMoniker(DWORD which, IMoniker* moniker) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) = 0;
    virtual HRESULT InitFromData(IDataObject* data, BOOL creation, DWORD reserved) = 0;
    virtual HRESULT GetClipboardData(DWORD reserved, IDataObject** data) = 0;
    // The container normally calls this only after SetClientSite. `parent` and `rect` say where
    // the object's window goes when it activates in place.
    virtual HRESULT DoVerb(LONG verb, MSG* message, IOleClientSite* site, LONG index, HWND parent, const RECT* rect) = 0;
    virtual HRESULT EnumVerbs(IEnumOLEVERB** verbs) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    virtual HRESULT GetUserType(DWORD form, LPOLESTR* type) = 0;
    virtual HRESULT SetExtent(DWORD aspect, SIZE* size) = 0;
    virtual HRESULT GetExtent(DWORD aspect, SIZE* size) = 0;
    virtual HRESULT Advise(IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IEnumSTATDATA** advise) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT SetColorScheme(LOGPALETTE* palette) = 0;
};

// The container calls SetObjectRects whenever it moves or clips the object after activation.
struct IOleInPlaceObject : IOleWindow {
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    virtual HRESULT SetObjectRects(const RECT* position, const RECT* clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

// TranslateAccelerator answers S_OK when it consumed the message and S_FALSE to let the container
// handle it.
struct IOleInPlaceActiveObject : IOleWindow {
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT ResizeBorder(const RECT* border, IOleInPlaceUIWindow* window, BOOL frame) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
};

struct IOleInPlaceUIWindow : IOleWindow {
    virtual HRESULT GetBorder(RECT* border) = 0;
    virtual HRESULT RequestBorderSpace(const RECT* widths) = 0;
    virtual HRESULT SetBorderSpace(const RECT* widths) = 0;
    virtual HRESULT SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) = 0;
};

// Six menu groups alternating container and object. Entries 0, 2 and 4 are the container's; 1, 3
// and 5 are the object's.
struct OLEMENUGROUPWIDTHS {
    LONG width[6];
};

struct IOleInPlaceFrame : IOleInPlaceUIWindow {
    virtual HRESULT InsertMenus(HMENU shared, OLEMENUGROUPWIDTHS* widths) = 0;
    virtual HRESULT SetMenu(HMENU shared, void* descriptor, HWND activeObject) = 0;
    virtual HRESULT RemoveMenus(HMENU shared) = 0;
    virtual HRESULT SetStatusText(LPCOLESTR text) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message, WORD id) = 0;
};

struct CONTROLINFO;
// Container coordinates in TransformCoords, set beside the HIMETRIC values in POINT; `flags` picks
// the direction of the conversion.
struct POINTF {
    float x, y;
};

struct IOleControl : IUnknown {
    virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
    virtual HRESULT OnMnemonic(MSG* message) = 0;
    virtual HRESULT OnAmbientPropertyChange(DISPID id) = 0;
    virtual HRESULT FreezeEvents(BOOL freeze) = 0;
};

struct IOleControlSite : IUnknown {
    virtual HRESULT OnControlInfoChanged() = 0;
    virtual HRESULT LockInPlaceActive(BOOL lock) = 0;
    virtual HRESULT GetExtendedControl(IDispatch** control) = 0;
    virtual HRESULT TransformCoords(POINT* himetric, POINTF* container, DWORD flags) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message, DWORD modifiers) = 0;
    virtual HRESULT OnFocus(BOOL gotFocus) = 0;
    virtual HRESULT ShowPropertyFrame() = 0;
};

struct IParseDisplayName : IUnknown {
    virtual HRESULT ParseDisplayName(IBindCtx* context, LPOLESTR name, ULONG* eaten, IMoniker** moniker) = 0;
};

struct IOleContainer : IParseDisplayName {
    virtual HRESULT EnumObjects(DWORD flags, IEnumUnknown** objects) = 0;
    virtual HRESULT LockContainer(BOOL lock) = 0;
};

// An object is initialised exactly once, by either InitNew or Load, before other use.
struct IPersistStreamInit : IUnknown {
    virtual HRESULT GetClassID(CLSID* clsid) = 0;
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* stream) = 0;
    virtual HRESULT Save(IStream* stream, BOOL clearDirty) = 0;
    virtual HRESULT GetSizeMax(ULONGLONG* size) = 0;
    virtual HRESULT InitNew() = 0;
};

struct OLECMD {
    ULONG cmdID;
    DWORD cmdf;
};
// Variable length: rgwz is declared with one element, but the buffer holds cwBuf characters.
// cwActual reports how many the text needed.
struct OLECMDTEXT {
    DWORD cmdtextf;
    ULONG cwActual;
    ULONG cwBuf;
    WCHAR rgwz[1];
};
// Sent through Exec with a null command group.
constexpr DWORD OLECMDID_SHOWSCRIPTERROR = 40;

// Exec answers OLECMDERR_E_UNKNOWNGROUP for a group it does not handle, and
// OLECMDERR_E_NOTSUPPORTED for an unhandled id within a known group.
struct IOleCommandTarget : IUnknown {
    virtual HRESULT QueryStatus(const GUID* group, ULONG count, OLECMD* commands, OLECMDTEXT* text) = 0;
    virtual HRESULT Exec(const GUID* group, DWORD id, DWORD options, VARIANT* in, VARIANT* out) = 0;
};

// Declared extern so that every includer shares one definition of each identifier.
extern const IID IID_IOleClientSite;
extern const IID IID_IOleInPlaceSite;
extern const IID IID_IOleObject;
extern const IID IID_IOleInPlaceObject;
extern const IID IID_IOleInPlaceActiveObject;
extern const IID IID_IOleInPlaceUIWindow;
extern const IID IID_IOleInPlaceFrame;
extern const IID IID_IOleControl;
extern const IID IID_IOleControlSite;
extern const IID IID_IParseDisplayName;
extern const IID IID_IOleContainer;
extern const IID IID_IPersistStreamInit;
extern const IID IID_IOleCommandTarget;
