#pragma once
// The Flash player control as its containers see it: its class and interfaces. The machine has no
// such class (CoCreateInstance answers REGDB_E_CLASSNOTREG); a test or scenario that needs one
// registers its own (hostwin::AddComClass).
#include "host/win/oleembed.h"

extern const CLSID CLSID_ShockwaveFlash;         // {D27CDB6E-AE6D-11CF-96B8-444553540000}
extern const IID IID_IShockwaveFlash;            // {D27CDB6C-AE6D-11CF-96B8-444553540000}
extern const IID DIID__IShockwaveFlashEvents;    // {D27CDB6D-AE6D-11CF-96B8-444553540000}

// The property setters our callers use, in the platform's order.
struct IShockwaveFlash : IDispatch {
    virtual HRESULT put_BackgroundColor(LONG colour) = 0;  // 0xRRGGBB
    virtual HRESULT put_Loop(VARIANT_BOOL loop) = 0;
    virtual HRESULT put_Movie(BSTR movie) = 0;
    virtual HRESULT put_Menu(VARIANT_BOOL menu) = 0;
    virtual HRESULT put_Quality2(BSTR quality) = 0;
    virtual HRESULT put_Scale(BSTR scale) = 0;
    virtual HRESULT put_Base(BSTR base) = 0;
    virtual HRESULT put_FlashVars(BSTR variables) = 0;
    virtual HRESULT put_AllowNetworking(BSTR networking) = 0;
    virtual HRESULT put_AllowFullScreen(BSTR allow) = 0;
};
