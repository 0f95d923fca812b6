/*
 * Simulates the crypt32 system stores on per-machine state. CertOpenSystemStoreW copies a snapshot
 * of certificates into a new Store under a fresh handle. CertEnumCertificatesInStore hands out one
 * heap-owned Context per step and releases the one before it, and CertFreeCertificateContext and
 * CertCloseStore take contexts and handles back. A store is shared between the handle map and
 * every context drawn from it, so closing a handle leaves held contexts and their encoded bytes
 * valid. One mutex in the machine's CertState guards both maps and each store's count of held
 * contexts.
 */
#include "host/win/certstore.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/TrustedRoots.h"
#include "host/win/inject.h"
#include "host/win/wide.h"

namespace {

// A snapshot of certificates that is not changed after opening; heldContexts counts its live
// contexts, and CertCloseStore reads it for the check flag.
struct Store {
    std::vector<std::string> certificates;
    int heldContexts = 0;
};

// Owns the CERT_CONTEXT handed out, whose address is its key in CertState::contexts, and the store
// pointer that keeps pbCertEncoded valid after the handle closes; index is where the walk resumes.
struct Context {
    CERT_CONTEXT context{};
    std::shared_ptr<Store> store;
    size_t index = 0;
};

// The machine's open store handles and the contexts handed out.
struct CertState {
    std::mutex mutex;
    std::map<HCERTSTORE, std::shared_ptr<Store>> stores;
    std::map<const CERT_CONTEXT*, std::unique_ptr<Context>> contexts;
    // Each open takes this value as its handle and advances it by 4, so handles opened within a
    // machine differ.
    uintptr_t next = 0xCE000;
};

CertState& CertstoreState() { return sim::Machine::Current().State<CertState>(); }

// Under the state's lock.
void ReleaseLocked(CertState& state, PCCERT_CONTEXT context) {
    // A context that is unknown or already released is ignored, so releasing it again changes no
    // count.
    auto found = state.contexts.find(context);
    if (found == state.contexts.end()) return;
    --found->second->store->heldContexts;
    state.contexts.erase(found);
}

PCCERT_CONTEXT MakeContextLocked(CertState& state, HCERTSTORE handle, const std::shared_ptr<Store>& store,
                                 size_t index) {
    auto made = std::make_unique<Context>();
    made->store = store;
    made->index = index;
    std::string& der = store->certificates[index];
    made->context.dwCertEncodingType = X509_ASN_ENCODING;
    // Points into the store's own string; since the certificates are not changed after opening,
    // the pointer stays valid while this context's shared_ptr keeps the store alive.
    made->context.pbCertEncoded = reinterpret_cast<BYTE*>(der.data());
    made->context.cbCertEncoded = static_cast<DWORD>(der.size());
    made->context.pCertInfo = nullptr;
    made->context.hCertStore = handle;
    ++store->heldContexts;
    PCCERT_CONTEXT result = &made->context;
    state.contexts.emplace(result, std::move(made));
    return result;
}

}  // namespace

HCERTSTORE CertOpenSystemStoreW(HCRYPTPROV_LEGACY, LPCWSTR subsystemProtocol) {
    if (hostwin::Injected("CertOpenSystemStoreW")) return nullptr;
    if (!subsystemProtocol) {
        SetLastError(static_cast<DWORD>(E_INVALIDARG));
        return nullptr;
    }
    sim::Machine& machine = sim::Machine::Current();
    auto store = std::make_shared<Store>();
    if (sim::EqualsNoCase(hostwin::ToUtf8(subsystemProtocol), "ROOT"))
        store->certificates = machine.State<sim::TrustedRoots>().Certificates();
    CertState& state = CertstoreState();
    std::lock_guard lock(state.mutex);
    auto handle = reinterpret_cast<HCERTSTORE>(state.next);
    state.next += 4;
    state.stores.emplace(handle, std::move(store));
    return handle;
}

PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE handle, PCCERT_CONTEXT previous) {
    CertState& state = CertstoreState();
    std::lock_guard lock(state.mutex);
    size_t nextIndex = 0;
    std::shared_ptr<Store> store;
    if (previous) {
        auto found = state.contexts.find(previous);
        if (found != state.contexts.end()) {
            // The walk resumes after the previous context, in that context's own store; an unknown
            // previous leaves nextIndex at 0 and restarts at the first certificate.
            nextIndex = found->second->index + 1;
            store = found->second->store;
        }
        ReleaseLocked(state, previous);
    }
    if (auto open = state.stores.find(handle); open != state.stores.end()) {
        if (!store) store = open->second;
    } else {
        SetLastError(static_cast<DWORD>(E_INVALIDARG));
        return nullptr;
    }
    if (hostwin::Injected("CertEnumCertificatesInStore")) return nullptr;
    if (nextIndex >= store->certificates.size()) {
        SetLastError(CRYPT_E_NOT_FOUND);
        return nullptr;
    }
    return MakeContextLocked(state, handle, store, nextIndex);
}

BOOL CertFreeCertificateContext(PCCERT_CONTEXT context) {
    if (!context) return TRUE;
    CertState& state = CertstoreState();
    std::lock_guard lock(state.mutex);
    ReleaseLocked(state, context);
    return TRUE;
}

BOOL CertCloseStore(HCERTSTORE handle, DWORD flags) {
    CertState& state = CertstoreState();
    std::lock_guard lock(state.mutex);
    auto found = state.stores.find(handle);
    if (found == state.stores.end()) {
        SetLastError(static_cast<DWORD>(E_INVALIDARG));
        return FALSE;
    }
    const bool pending = found->second->heldContexts > 0;
    state.stores.erase(found);  // held contexts keep the certificates alive
    if ((flags & CERT_CLOSE_STORE_CHECK_FLAG) && pending) {
        SetLastError(CRYPT_E_PENDING_CLOSE);
        return FALSE;
    }
    return TRUE;
}
