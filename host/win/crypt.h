#pragma once
// CryptoAPI random numbers of the Windows stand-in: provider contexts and CryptGenRandom, whose
// bytes come from the host kernel's random source. Failure switches: "CryptAcquireContextW",
// "CryptGenRandom" and "CryptReleaseContext".
#include "host/win/types.h"

using HCRYPTPROV = ULONG_PTR;

constexpr DWORD PROV_RSA_FULL = 1;

constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000u;
constexpr DWORD CRYPT_NEWKEYSET = 0x00000008u;
constexpr DWORD CRYPT_DELETEKEYSET = 0x00000010u;
constexpr DWORD CRYPT_MACHINE_KEYSET = 0x00000020u;
constexpr DWORD CRYPT_SILENT = 0x00000040u;

// Errors of the cryptographic providers (HRESULT-shaped last-error values).
constexpr DWORD NTE_BAD_FLAGS = 0x80090009u;
constexpr DWORD NTE_BAD_KEYSET = 0x80090016u;
constexpr DWORD NTE_PROV_TYPE_NOT_DEF = 0x80090017u;
constexpr DWORD NTE_EXISTS = 0x8009000Fu;
constexpr DWORD NTE_FAIL = 0x80090020u;

// A context of a provider type (only PROV_RSA_FULL is installed). With CRYPT_VERIFYCONTEXT no key
// container is needed; without it the container (the default one for a null name) must exist,
// else NTE_BAD_KEYSET, unless CRYPT_NEWKEYSET creates it (NTE_EXISTS when it already exists).
BOOL CryptAcquireContextW(HCRYPTPROV* provider, LPCWSTR container, LPCWSTR providerName, DWORD providerType,
                          DWORD flags);
// `length` random bytes into the buffer; FALSE with ERROR_INVALID_HANDLE for a context that is not open.
BOOL CryptGenRandom(HCRYPTPROV provider, DWORD length, BYTE* buffer);
// Releases a context; flags must be 0.
BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags);
