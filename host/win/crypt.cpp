/*
 * Keeps each simulated machine's open CryptoAPI provider contexts and key container names in
 * CryptState, under its mutex. CryptAcquireContextW checks flags and type, then creates, requires
 * or deletes the named container, and hands out a new context number from a counter that only
 * grows. CryptGenRandom accepts only a context in that set and fills the buffer from getrandom.
 * CryptReleaseContext removes the context. Each function has a failure switch checked through
 * hostwin::Injected.
 */
#include "host/win/crypt.h"

#include <sys/random.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/inject.h"

namespace {

// The machine's open provider contexts and key containers.
struct CryptState {
    std::mutex mutex;
    std::set<HCRYPTPROV> contexts;
    std::set<std::u16string> containers;
    HCRYPTPROV next = 0x10000;
};

CryptState& TheCryptState() { return sim::Machine::Current().State<CryptState>(); }

BOOL CryptFail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// Fills the buffer from the host kernel's random source.
bool KernelRandom(BYTE* buffer, size_t length) {
    // getrandom may fill fewer bytes than asked or be interrupted by a signal, so the loop
    // advances by what it got and retries on EINTR; any other error fails. A zero length succeeds
    // at once.
    while (length > 0) {
        ssize_t got = getrandom(buffer, length, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        buffer += got;
        length -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

BOOL CryptAcquireContextW(HCRYPTPROV* provider, LPCWSTR container, LPCWSTR providerName, DWORD providerType,
                          DWORD flags) {
    if (provider == nullptr) return CryptFail(ERROR_INVALID_PARAMETER);
    *provider = 0;
    // The handle is zeroed before the switch and every later check, so a failed call leaves 0.
    if (hostwin::Injected("CryptAcquireContextW")) return FALSE;
    constexpr DWORD known = CRYPT_VERIFYCONTEXT | CRYPT_NEWKEYSET | CRYPT_DELETEKEYSET | CRYPT_MACHINE_KEYSET |
                            CRYPT_SILENT;
    if ((flags & ~known) != 0) return CryptFail(NTE_BAD_FLAGS);
    if (providerType != PROV_RSA_FULL) return CryptFail(NTE_PROV_TYPE_NOT_DEF);
    (void)providerName;  // every name resolves to the one installed provider of the type

    CryptState& state = TheCryptState();
    std::lock_guard lock(state.mutex);
    // CRYPT_VERIFYCONTEXT has several bits, and only all of them together skip the container.
    // Containers live in one set, so machine and user keysets share names; a null name uses
    // "<default>".
    if ((flags & CRYPT_VERIFYCONTEXT) != CRYPT_VERIFYCONTEXT) {
        std::u16string name = container ? std::u16string(container) : std::u16string(u"<default>");
        bool exists = state.containers.count(name) != 0;
        if (flags & CRYPT_DELETEKEYSET) {
            if (!exists) return CryptFail(NTE_BAD_KEYSET);
            state.containers.erase(name);
            return TRUE;  // deleting a container answers no context
        }
        if (flags & CRYPT_NEWKEYSET) {
            if (exists) return CryptFail(NTE_EXISTS);
            state.containers.insert(name);
        } else if (!exists) {
            return CryptFail(NTE_BAD_KEYSET);
        }
    }
    // Context numbers start at 0x10000 and are never reused within a machine.
    HCRYPTPROV context = state.next++;
    state.contexts.insert(context);
    *provider = context;
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer) {
    {
        CryptState& state = TheCryptState();
        std::lock_guard lock(state.mutex);
        if (state.contexts.count(provider) == 0) return CryptFail(ERROR_INVALID_HANDLE);
    }
    // The handle is checked first, and the lock is dropped before filling. A null buffer passes
    // only with length 0.
    if (length > 0 && buffer == nullptr) return CryptFail(ERROR_INVALID_PARAMETER);
    if (hostwin::Injected("CryptGenRandom")) return FALSE;
    if (!KernelRandom(buffer, length)) return CryptFail(NTE_FAIL);
    return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags) {
    if (flags != 0) return CryptFail(NTE_BAD_FLAGS);
    CryptState& state = TheCryptState();
    std::lock_guard lock(state.mutex);
    // Flags are checked before the handle. The context is removed before the failure switch, so an
    // injected failure still closes it.
    if (state.contexts.erase(provider) == 0) return CryptFail(ERROR_INVALID_HANDLE);
    if (hostwin::Injected("CryptReleaseContext")) return FALSE;
    return TRUE;
}
