// The system certificate stores: the "ROOT" store shows the machine's trusted roots, the walk
// releases each context and ends with CRYPT_E_NOT_FOUND, and the failure switches.
#include "host/win/certstore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/TrustedRoots.h"

namespace {

using Strings = std::vector<std::string>;

// Every encoded certificate of the store, and the error that ended the walk.
Strings Walk(HCERTSTORE store, DWORD* ended) {
    Strings found;
    PCCERT_CONTEXT context = nullptr;
    // Each call is handed the previous context, which it releases before returning the next one,
    // so a finished walk holds no context. A null return ends the walk, with its reason left in
    // the last error.
    while ((context = CertEnumCertificatesInStore(store, context)) != nullptr) {
        EXPECT_EQ(context->dwCertEncodingType, X509_ASN_ENCODING);
        EXPECT_EQ(context->hCertStore, store);
        found.emplace_back(reinterpret_cast<const char*>(context->pbCertEncoded), context->cbCertEncoded);
    }
    *ended = GetLastError();
    return found;
}

class CertStoreTest : public testing::Test {
protected:
    // Every test starts with the same two roots on the machine, in this order.
    CertStoreTest() {
        machine->State<sim::TrustedRoots>().Add("root one");
        machine->State<sim::TrustedRoots>().Add("root two");
    }
    sim::ScopedMachine machine;
};

TEST_F(CertStoreTest, TheRootStoreShowsTheMachinesRootsAndOtherStoresAreEmpty) {
    // The store name is matched without regard to case.
    for (const char16_t* name : {u"ROOT", u"root"}) {
        HCERTSTORE store = CertOpenSystemStoreW(0, name);
        ASSERT_NE(store, nullptr);
        DWORD ended = 0;
        EXPECT_EQ(Walk(store, &ended), (Strings{"root one", "root two"}));
        EXPECT_EQ(ended, CRYPT_E_NOT_FOUND);
        // CERT_CLOSE_STORE_CHECK_FLAG makes the close fail while any context is still held, so
        // success proves the walk released them all.
        EXPECT_TRUE(CertCloseStore(store, CERT_CLOSE_STORE_CHECK_FLAG)) << "the walk released every context";
    }
    for (const char16_t* name : {u"CA", u"MY", u"Unknown"}) {
        HCERTSTORE store = CertOpenSystemStoreW(0, name);
        ASSERT_NE(store, nullptr);
        SetLastError(0);
        EXPECT_EQ(CertEnumCertificatesInStore(store, nullptr), nullptr);
        EXPECT_EQ(GetLastError(), CRYPT_E_NOT_FOUND);
        EXPECT_TRUE(CertCloseStore(store, 0));
    }
    // A null store name is refused, with E_INVALIDARG left as the last error.
    EXPECT_EQ(CertOpenSystemStoreW(0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(E_INVALIDARG));
}

TEST_F(CertStoreTest, AHeldContextKeepsItsCertificateAndIsReportedAtClose) {
    HCERTSTORE store = CertOpenSystemStoreW(0, u"ROOT");
    PCCERT_CONTEXT first = CertEnumCertificatesInStore(store, nullptr);
    ASSERT_NE(first, nullptr);
    machine->State<sim::TrustedRoots>().Clear();  // an open store shows the moment it was opened
    // The held context makes the checked close fail with CRYPT_E_PENDING_CLOSE, yet the store is
    // closed all the same, as the later close shows.
    EXPECT_FALSE(CertCloseStore(store, CERT_CLOSE_STORE_CHECK_FLAG));
    EXPECT_EQ(GetLastError(), CRYPT_E_PENDING_CLOSE);
    // The held context's bytes stay readable after the store has closed.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first->pbCertEncoded), first->cbCertEncoded), "root one");
    EXPECT_TRUE(CertFreeCertificateContext(first));
    EXPECT_TRUE(CertFreeCertificateContext(nullptr));
    EXPECT_FALSE(CertCloseStore(store, 0)) << "already closed";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(E_INVALIDARG));
    // Enumerating a store that has been closed returns nothing.
    EXPECT_EQ(CertEnumCertificatesInStore(store, nullptr), nullptr);
}

TEST_F(CertStoreTest, FailureSwitches) {
    machine->failures().Fail("CertOpenSystemStoreW", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(CertOpenSystemStoreW(0, u"ROOT"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    HCERTSTORE store = CertOpenSystemStoreW(0, u"ROOT");
    ASSERT_NE(store, nullptr);
    // skip=1 lets the first enumeration through and fails the second, so the walk sees only the
    // first root.
    machine->failures().Fail("CertEnumCertificatesInStore", ERROR_NOT_ENOUGH_MEMORY, 1, /*skip=*/1);
    DWORD ended = 0;
    EXPECT_EQ(Walk(store, &ended), Strings{"root one"}) << "the walk ends early";
    EXPECT_EQ(ended, ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(CertCloseStore(store, CERT_CLOSE_STORE_CHECK_FLAG)) << "the failing call released the previous context";
}

}  // namespace
