#pragma once
// The system certificate stores of the Windows stand-in (crypt32): opening a store by its system
// name, walking its certificates and closing it. The "ROOT" store holds the simulated machine's
// trusted root authorities (host/sim/TrustedRoots.h); every other name opens an empty store, as
// the system makes a store that does not exist yet.
//
// Kept from the platform: the encoded certificate of each context with X509_ASN_ENCODING, the
// enumeration that releases the previous context and ends with CRYPT_E_NOT_FOUND, contexts that
// keep their store alive, and the check flag of CertCloseStore (CRYPT_E_PENDING_CLOSE while a
// context is still held; the store closes anyway). Not kept: the decoded certificate information
// (pCertInfo is null), adding or removing certificates, physical stores, and changes made while a
// store is open (a store shows the certificates of the moment it was opened).
// Failure switches: "CertOpenSystemStoreW" and "CertEnumCertificatesInStore" (the walk ends early
// with the armed error, the previous context released).
#include "host/win/types.h"

using HCERTSTORE = void*;
using HCRYPTPROV_LEGACY = ULONG_PTR;

constexpr DWORD X509_ASN_ENCODING = 0x00000001;
constexpr DWORD PKCS_7_ASN_ENCODING = 0x00010000;
constexpr DWORD CERT_CLOSE_STORE_FORCE_FLAG = 0x1;
constexpr DWORD CERT_CLOSE_STORE_CHECK_FLAG = 0x2;

constexpr DWORD CRYPT_E_NOT_FOUND = 0x80092004u;
constexpr DWORD CRYPT_E_PENDING_CLOSE = 0x8009200Fu;

struct CERT_INFO;

struct CERT_CONTEXT {
    DWORD dwCertEncodingType;
    BYTE* pbCertEncoded;
    DWORD cbCertEncoded;
    CERT_INFO* pCertInfo;
    HCERTSTORE hCertStore;
};
using PCCERT_CONTEXT = const CERT_CONTEXT*;

// A system store by name ("ROOT", "CA", "MY", ...; without regard to case); the provider is unused.
// Null with E_INVALIDARG for a null name.
HCERTSTORE CertOpenSystemStoreW(HCRYPTPROV_LEGACY provider, LPCWSTR subsystemProtocol);
// The certificate after `previous` (the first for null), releasing `previous`; null with
// CRYPT_E_NOT_FOUND after the last one, E_INVALIDARG for a store that is not open.
PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE store, PCCERT_CONTEXT previous);
// Releases a context the caller holds (one the walk was stopped at); TRUE, also for null.
BOOL CertFreeCertificateContext(PCCERT_CONTEXT context);
// Closes the store handle. With CERT_CLOSE_STORE_CHECK_FLAG, FALSE with CRYPT_E_PENDING_CLOSE
// when a context of the store is still held. FALSE with E_INVALIDARG for a handle that is not open.
BOOL CertCloseStore(HCERTSTORE store, DWORD flags);
