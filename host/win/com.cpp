/*
 * Implements the basic COM calls over a thread_local Apartment, in which CoInitializeEx and
 * CoUninitialize keep each thread's count and kind. CoCreateInstance needs a non-zero count and
 * finds a class first among the machine's added factories and then in the fixed list from
 * ComClasses. The proxy-blanket calls read and write the security fields of the ComObjectBase
 * behind an interface. Codes from the failure switches become HRESULTs through AsHresult.
 */
#include "host/win/com.h"

#include <cstdio>
#include <cstdlib>

#include "host/sim/Machine.h"
#include "host/win/inject.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// A count of 0 means the thread has no COM; kind only counts while the count is above 0.
struct Apartment {
    int count = 0;
    DWORD kind = COINIT_APARTMENTTHREADED;
};
thread_local Apartment apartment;

HRESULT AsHresult(uint32_t code) {
    // Codes with the top bit set are taken as HRESULTs already, and the rest as Win32 errors, e.g.
    // 5 becomes HRESULT_FROM_WIN32(5).
    return static_cast<int32_t>(code) < 0 ? static_cast<HRESULT>(code) : HRESULT_FROM_WIN32(code);
}

}  // namespace

namespace hostwin {

int ComInitCount() { return apartment.count; }

std::string GuidText(REFGUID g) {
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

ComObjectBase* ComObjectOf(IUnknown* unknown) { return dynamic_cast<ComObjectBase*>(unknown); }

}  // namespace hostwin

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
    if (auto code = hostwin::InjectedCode("CoInitializeEx")) return AsHresult(*code);
    // Only the apartment bit decides the kind, so 0x6 and 0x2 are the same kind and every other
    // flag is ignored.
    DWORD kind = coInit & COINIT_APARTMENTTHREADED;
    if (apartment.count > 0) {
        if (apartment.kind != kind) return RPC_E_CHANGED_MODE;
        ++apartment.count;
        return S_FALSE;
    }
    apartment.kind = kind;
    apartment.count = 1;
    return S_OK;
}

void CoUninitialize() {
    // Extra calls at count 0 are ignored rather than going negative.
    if (apartment.count > 0) --apartment.count;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // *object is nulled before this check, so even the not-initialised failure leaves a null
    // output.
    if (apartment.count == 0) return CO_E_NOTINITIALIZED;
    if (auto code = hostwin::InjectedCode("CoCreateInstance")) return AsHresult(*code);
    if (outer) return CLASS_E_NOAGGREGATION;
    // The context must include the in-process or local server bit; handler or remote alone is
    // refused.
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER))) return REGDB_E_CLASSNOTREG;
    // The missing list is matched on the GuidText string and checked before the added factories,
    // so an added fake cannot bring back a class listed as missing.
    if (sim::Machine::Current().libraries.missingComClasses.count(hostwin::GuidText(clsid))) return REGDB_E_CLASSNOTREG;
    if (hostwin::ComFactory added = hostwin::FindAddedComClass(clsid)) return added(riid, object);
    size_t count = 0;
    const hostwin::ComClass* classes = hostwin::ComClasses(count);
    for (size_t i = 0; i < count; ++i)
        if (IsEqualCLSID(*classes[i].clsid, clsid)) return classes[i].create(riid, object);
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoQueryProxyBlanket(IUnknown* proxy, DWORD* authnService, DWORD* authzService, LPOLESTR* serverPrincName,
                            DWORD* authnLevel, DWORD* impLevel, void** authInfo, DWORD* capabilities) {
    // ComObjectOf uses dynamic_cast, so a pointer not made from ComObjectBase gives E_INVALIDARG.
    hostwin::ComObjectBase* object = proxy ? hostwin::ComObjectOf(proxy) : nullptr;
    if (!object) return E_INVALIDARG;
    if (auto code = hostwin::InjectedCode("CoQueryProxyBlanket")) return AsHresult(*code);
    if (authnService) *authnService = object->authnService;
    if (authzService) *authzService = object->authzService;
    // The principal name and auth info are never kept, so these always read back null.
    if (serverPrincName) *serverPrincName = nullptr;
    if (authnLevel) *authnLevel = object->authnLevel;
    if (impLevel) *impLevel = object->impLevel;
    if (authInfo) *authInfo = nullptr;
    if (capabilities) *capabilities = object->capabilities;
    return S_OK;
}

HRESULT CoSetProxyBlanket(IUnknown* proxy, DWORD authnService, DWORD authzService, LPOLESTR, DWORD authnLevel,
                          DWORD impLevel, void*, DWORD capabilities) {
    hostwin::ComObjectBase* object = proxy ? hostwin::ComObjectOf(proxy) : nullptr;
    if (!object) return E_INVALIDARG;
    if (auto code = hostwin::InjectedCode("CoSetProxyBlanket")) return AsHresult(*code);
    object->authnService = authnService;
    object->authzService = authzService;
    object->authnLevel = authnLevel;
    object->impLevel = impLevel;
    object->capabilities = capabilities;
    return S_OK;
}

// A zero-size request becomes one byte rather than relying on malloc(0), whose result is
// implementation-defined.
LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(LPVOID memory) { std::free(memory); }
