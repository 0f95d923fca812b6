#pragma once
// The COM service provider interface: an object that hands out other objects by service id.
#include "host/win/com.h"

extern const IID IID_IServiceProvider;  // {6D5140C1-7436-11CE-8034-00AA006009FA}

struct IServiceProvider : IUnknown {
    // S_OK and the service's interface; E_NOINTERFACE (or SVC_E_UNKNOWNSERVICE) otherwise.
    virtual HRESULT QueryService(REFGUID service, REFIID riid, void** object) = 0;
};

constexpr HRESULT SVC_E_UNKNOWNSERVICE = static_cast<HRESULT>(0x80004005u);
