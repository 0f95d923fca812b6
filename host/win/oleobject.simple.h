#pragma once
// The IOleObject answers of a simple in-process control that has no verbs to list, no extent or
// user type of its own, no advise sinks and no colour scheme, and is always up to date; it keeps
// the client site it is given (released with the control). A control derives from it in place of
// IOleObject and gives the calls it does support (DoVerb, its class id, closing).
#include "host/win/oleembed.h"

class SimpleOleObject : public IOleObject {
public:
    ~SimpleOleObject() override {
        if (site_) site_->Release();
    }
    HRESULT SetClientSite(IOleClientSite* site) override {
        if (site) site->AddRef();
        if (site_) site_->Release();
        site_ = site;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** site) override {
        if (!site) return E_POINTER;
        *site = site_;
        if (site_) site_->AddRef();
        return S_OK;
    }
    HRESULT SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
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

protected:
    IOleClientSite* site_ = nullptr;
};
