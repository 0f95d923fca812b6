/*
 * Provides a COM object that CreateStandInFlash makes for CLSID_ShockwaveFlash, registered with
 * hostwin::AddComClass for as long as a ScopedStandInFlash lives. It answers the IShockwaveFlash,
 * IDispatch, IOleObject and in-place object queries, keeps only the movie name and the background
 * colour, and draws them in a child window. In-place activation through DoVerb creates that window
 * and stores the object in a window property. WindowProcedure reads the property back on WM_PAINT
 * to reach the object. InPlaceDeactivate, which Close and the destructor also call, removes the
 * property and destroys the window, and the object deletes itself when Release brings its count to
 * zero.
 */
#include "tools/sui-window/StandInFlash.h"

#include <new>
#include <string>

#include "host/win/com.h"
#include "host/win/flash.h"
#include "host/win/gdi.draw.h"
#include "host/win/gdi.h"
#include "host/win/gdi.text.h"
#include "host/win/oleobject.simple.h"
#include "host/win/user.paint.h"
#include "host/win/user.position.h"
#include "host/win/windows.h"

namespace suiwindow {

namespace {

constexpr const WCHAR* kStandInFlashClass = u"SuiWindowStandInFlash";
constexpr const WCHAR* kStandInFlashProperty = u"SuiWindowStandInFlash";

class StandInFlash final : public IShockwaveFlash, public SimpleOleObject, public IOleInPlaceObject {
public:
    // IUnknown and IDispatch both go through the IShockwaveFlash base, so identity queries always
    // get the same pointer. IOleWindow is answered through IOleInPlaceObject. Every success adds a
    // reference.
    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IShockwaveFlash))
            *object = static_cast<IShockwaveFlash*>(this);
        else if (IsEqualIID(riid, IID_IOleObject))
            *object = static_cast<IOleObject*>(this);
        else if (IsEqualIID(riid, IID_IOleInPlaceObject) || IsEqualIID(riid, IID_IOleWindow))
            *object = static_cast<IOleInPlaceObject*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The count starts at 1 for the creator. Release deletes the object when the count reaches
    // zero and returns the count left.
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    // IDispatch: no type information, no names.
    HRESULT GetTypeInfoCount(UINT* count) override { return count ? (*count = 0, S_OK) : E_POINTER; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return DISP_E_MEMBERNOTFOUND;
    }

    // IShockwaveFlash: what shows is the movie and the colour; the rest is taken and kept nowhere.
    HRESULT put_BackgroundColor(LONG colour) override {
        colour_ = colour;
        // Invalidates at once so the new colour shows. Before activation there is no window and
        // only the value is kept.
        Repaint();
        return S_OK;
    }
    HRESULT put_Movie(BSTR movie) override {
        // A null BSTR is kept as empty, and Paint then draws only the label.
        movie_ = movie ? movie : u"";
        Repaint();
        return S_OK;
    }
    HRESULT put_Loop(VARIANT_BOOL) override { return S_OK; }
    HRESULT put_Menu(VARIANT_BOOL) override { return S_OK; }
    HRESULT put_Quality2(BSTR) override { return S_OK; }
    HRESULT put_Scale(BSTR) override { return S_OK; }
    HRESULT put_Base(BSTR) override { return S_OK; }
    HRESULT put_FlashVars(BSTR) override { return S_OK; }
    HRESULT put_AllowNetworking(BSTR) override { return S_OK; }
    HRESULT put_AllowFullScreen(BSTR) override { return S_OK; }

    // IOleObject: in-place activation makes the window.
    HRESULT Close(DWORD) override { return InPlaceDeactivate(); }
    HRESULT SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT DoVerb(LONG verb, MSG*, IOleClientSite*, LONG, HWND parent, const RECT* rect) override {
        // Only the in-place activate verb acts. Other verbs, and a second activation, succeed
        // without change, so an object has at most one window. With no rect the window is
        // zero-sized at 0,0 until SetObjectRects.
        if (verb != OLEIVERB_INPLACEACTIVATE || window_) return S_OK;
        if (!parent || !RegisterWindowClass()) return E_FAIL;
        RECT r = rect ? *rect : RECT{};
        window_ = CreateWindowExW(0, kStandInFlashClass, u"", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                                  r.bottom - r.top, parent, nullptr, nullptr, nullptr);
        if (!window_) return E_FAIL;
        // Stored as IShockwaveFlash*, and WindowProcedure casts back from that same type; the two
        // casts must stay paired.
        SetPropW(window_, kStandInFlashProperty, static_cast<IShockwaveFlash*>(this));
        return S_OK;
    }
    // Reports the class the object is registered under.
    HRESULT GetUserClassID(CLSID* clsid) override { return clsid ? (*clsid = CLSID_ShockwaveFlash, S_OK) : E_POINTER; }

    // IOleWindow, IOleInPlaceObject
    HRESULT GetWindow(HWND* window) override {
        // Before activation this gives a null window and E_FAIL.
        if (!window) return E_POINTER;
        *window = window_;
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT ContextSensitiveHelp(BOOL) override { return S_OK; }
    HRESULT InPlaceDeactivate() override {
        // `window_` is cleared first, so a second call, for example from the destructor after
        // Close, does nothing. IsWindow skips a window its parent already destroyed. The property
        // goes before the window, so a late paint can't reach the object.
        HWND window = window_;
        window_ = nullptr;
        if (window && IsWindow(window)) {
            RemovePropW(window, kStandInFlashProperty);
            DestroyWindow(window);
        }
        return S_OK;
    }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(const RECT* position, const RECT*) override {
        // The position is required and the clip rectangle is ignored. Before activation the
        // position is only checked.
        if (!position) return E_INVALIDARG;
        if (window_)
            MoveWindow(window_, position->left, position->top, position->right - position->left,
                       position->bottom - position->top, TRUE);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }

    static LRESULT WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        // Erasing is skipped because Paint fills the whole client area itself.
        if (message == WM_ERASEBKGND) return 1;
        if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        // A window of this class that has no property gives null, and nothing is drawn. BeginPaint
        // and EndPaint still run, so the update region is validated.
        auto* self = dynamic_cast<StandInFlash*>(static_cast<IShockwaveFlash*>(GetPropW(window, kStandInFlashProperty)));
        if (dc && self) self->Paint(window, dc);
        if (dc) EndPaint(window, &paint);
        return 0;
    }

private:
    // The destructor is private, so the object is deleted only through Release.
    ~StandInFlash() {
        InPlaceDeactivate();
    }

    // Looks the class up first, so a class already registered is reused. No background brush is
    // set, which fits the WM_ERASEBKGND handling.
    static bool RegisterWindowClass() {
        WNDCLASSEXW existing{};
        if (GetClassInfoExW(nullptr, kStandInFlashClass, &existing)) return true;
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &WindowProcedure;
        windowClass.lpszClassName = kStandInFlashClass;
        return RegisterClassExW(&windowClass) != 0;
    }

    void Repaint() {
        if (window_) InvalidateRect(window_, nullptr, TRUE);
    }

    // The background colour, and "Flash movie" with the movie's name centred on it.
    void Paint(HWND window, HDC dc) {
        RECT client{};
        GetClientRect(window, &client);
        // `colour_` holds 0xRRGGBB with red in the high byte, while a COLORREF keeps red in the
        // low byte, so 0xFF8000 becomes RGB(0xFF, 0x80, 0x00). The default 0xFFFFFF is white.
        const COLORREF background = RGB((colour_ >> 16) & 0xFF, (colour_ >> 8) & 0xFF, colour_ & 0xFF);
        if (HBRUSH brush = CreateSolidBrush(background)) {
            FillRect(dc, &client, brush);
            DeleteObject(brush);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0x20, 0x20, 0x20));
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        std::u16string shown = u"Flash movie";
        // The movie name goes on a second line. DT_NOPREFIX shows an "&" in it as it is. Without
        // DT_VCENTER the text is centred across the width from the top down.
        if (!movie_.empty()) shown += u"\r\n" + movie_;
        RECT area = client;
        DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &area, DT_CENTER | DT_NOPREFIX);
        // Puts the previous font back into the device context.
        SelectObject(dc, old);
    }

    ULONG refs_ = 1;
    HWND window_ = nullptr;
    std::u16string movie_;
    LONG colour_ = 0xFFFFFF;
};

HRESULT CreateStandInFlash(REFIID riid, void** object) {
    // The new object holds one reference. QueryInterface adds one on success, and Release then
    // drops the creator's. On failure the object is deleted and *object stays null.
    auto* flash = new (std::nothrow) StandInFlash;
    if (!flash) return E_OUTOFMEMORY;
    HRESULT result = flash->QueryInterface(riid, object);
    flash->Release();
    return result;
}

}  // namespace

// Registering here and removing in the destructor ties the class to the scoped object's lifetime.
ScopedStandInFlash::ScopedStandInFlash() { hostwin::AddComClass(CLSID_ShockwaveFlash, &CreateStandInFlash); }

ScopedStandInFlash::~ScopedStandInFlash() { hostwin::RemoveComClass(CLSID_ShockwaveFlash); }

}  // namespace suiwindow
