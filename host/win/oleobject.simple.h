#pragma once
// The IOleObject answers of a simple in-process control that has no verbs to list, no extent or
// user type of its own, no advise sinks and no colour scheme, and is always up to date. A control
// derives from it in place of IOleObject and gives the calls it does support (its site, DoVerb,
// its class id, closing).
#include "host/win/oleembed.h"

class SimpleOleObject : public IOleObject {
public:
    HRESULT EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT SetExtent(DWORD, SIZE*) override { return S_OK; }
    HRESULT GetExtent(DWORD, SIZE*) override { return E_NOTIMPL; }
    HRESULT Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override { return status ? (*status = 0, S_OK) : E_POINTER; }
    HRESULT SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }
};
