#pragma once
// COM basics of the Windows stand-in: per-thread initialisation with its apartment kind and
// count, creation of the classes the stand-in offers (host/win/comclasses.cpp), proxy security
// settings and task memory. Interfaces are C++ classes with the interface's methods in its order;
// objects count their references as COM objects do.
#include <atomic>
#include <cstring>
#include <functional>
#include <string>

#include "host/win/types.h"

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);

constexpr DWORD RPC_C_AUTHN_NONE = 0;
constexpr DWORD RPC_C_AUTHN_WINNT = 10;
constexpr DWORD RPC_C_AUTHZ_NONE = 0;
constexpr DWORD RPC_C_AUTHN_LEVEL_DEFAULT = 0;
constexpr DWORD RPC_C_AUTHN_LEVEL_CALL = 3;
constexpr DWORD RPC_C_IMP_LEVEL_IDENTIFY = 2;
constexpr DWORD RPC_C_IMP_LEVEL_IMPERSONATE = 3;
constexpr DWORD EOAC_NONE = 0;
constexpr DWORD EOAC_DYNAMIC_CLOAKING = 0x40;

// The aspects an object is drawn or its data rendered in, shared by data transfer
// (host/win/ole.dragdrop.h) and the windowless text services (host/win/richedit.h).
constexpr DWORD DVASPECT_CONTENT = 1;
constexpr DWORD DVASPECT_THUMBNAIL = 2;
constexpr DWORD DVASPECT_ICON = 4;

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
extern const IID IID_IUnknown;

// S_OK for the first initialisation of a thread, S_FALSE for a further one of the same kind,
// RPC_E_CHANGED_MODE (not counted) for another kind. Each success needs its CoUninitialize.
HRESULT CoInitialize(LPVOID reserved);
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();
// CO_E_NOTINITIALIZED on a thread without COM; REGDB_E_CLASSNOTREG for a class the machine lacks.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);
HRESULT CoQueryProxyBlanket(IUnknown* proxy, DWORD* authnService, DWORD* authzService, LPOLESTR* serverPrincName,
                            DWORD* authnLevel, DWORD* impLevel, void** authInfo, DWORD* capabilities);
HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authnService, DWORD authzService, LPOLESTR serverPrincName,
                          DWORD authnLevel, DWORD impLevel, void* authInfo, DWORD capabilities);
LPVOID CoTaskMemAlloc(SIZE_T bytes);
void CoTaskMemFree(LPVOID memory);

namespace hostwin {

// The calling thread's COM initialisation count (0: not initialised), for tests.
int ComInitCount();
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidText(REFGUID guid);

// Reference counting and interface lookup of the stand-in's COM objects: derive from each
// interface, list each interface's IID in Supports.
class ComObjectBase {
public:
    virtual ~ComObjectBase() = default;

protected:
    ULONG AddRefImpl() { return ++refs_; }
    ULONG ReleaseImpl() {
        ULONG left = --refs_;
        if (!left) delete this;
        return left;
    }

    // Security blanket set on the object through CoSetProxyBlanket.
public:
    DWORD authnService = RPC_C_AUTHN_WINNT, authzService = RPC_C_AUTHZ_NONE;
    DWORD authnLevel = RPC_C_AUTHN_LEVEL_CALL, impLevel = RPC_C_IMP_LEVEL_IDENTIFY, capabilities = EOAC_NONE;

private:
    std::atomic<ULONG> refs_{1};
};

// The stand-in object behind an interface pointer it made, or null.
ComObjectBase* ComObjectOf(IUnknown* unknown);

// One creatable class of the stand-in (host/win/comclasses.cpp).
struct ComClass {
    const CLSID* clsid;
    HRESULT (*create)(REFIID riid, void** object);
};
const ComClass* ComClasses(size_t& count);

// The machine's own registrations beside that default list, so that tests and scenarios install
// fakes: a class added here is created before a default class of the same CLSID; removing it
// brings the default back (a class the machine lacks altogether is listed in
// LibrarySet::missingComClasses).
using ComFactory = std::function<HRESULT(REFIID riid, void** object)>;
void AddComClass(REFCLSID clsid, ComFactory create);
void RemoveComClass(REFCLSID clsid);
// The machine's factory for the class, or null.
ComFactory FindAddedComClass(REFCLSID clsid);

}  // namespace hostwin
