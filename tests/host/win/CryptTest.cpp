/*
 * Tests the host's CryptoAPI calls: acquiring contexts with and without a key container,
 * generating random bytes, releasing contexts, and failure switches that make a named call fail
 * once with a chosen error. A verify context needs no container. Acquiring without that flag needs
 * the default container to exist, and CRYPT_NEWKEYSET creates it only while it does not exist yet.
 * Each test makes its own machine, so each starts without a container.
 */
#include "host/win/crypt.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "host/sim/Machine.h"

namespace {

constexpr DWORD kVerify = CRYPT_VERIFYCONTEXT | CRYPT_SILENT;

TEST(WinCrypt, VerifyContextGivesKernelRandomBytes) {
    sim::ScopedMachine machine;
    HCRYPTPROV provider = 0;
    ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, kVerify));
    EXPECT_NE(provider, 0u);
    std::vector<BYTE> first(64), second(64);
    ASSERT_TRUE(CryptGenRandom(provider, 64, first.data()));
    ASSERT_TRUE(CryptGenRandom(provider, 64, second.data()));
    // A statistical check rather than an exact one: two draws should differ, and 64 bytes should
    // hold more than 30 distinct values.
    EXPECT_NE(first, second);
    std::set<BYTE> distinct(first.begin(), first.end());
    EXPECT_GT(distinct.size(), 30u) << "64 random bytes hardly repeat this much";
    // A zero-length request succeeds even with a null buffer.
    EXPECT_TRUE(CryptGenRandom(provider, 0, nullptr));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));

    // The variable still holds the released handle, so these calls use a released handle.
    EXPECT_FALSE(CryptGenRandom(provider, 4, first.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << "a released context is gone";
    EXPECT_FALSE(CryptReleaseContext(provider, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WinCrypt, KeyContainersAndArguments) {
    sim::ScopedMachine machine;
    HCRYPTPROV provider = 0;
    EXPECT_FALSE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_SILENT));
    EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET) << "no default container yet";
    ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_SILENT | CRYPT_NEWKEYSET));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
    EXPECT_FALSE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET));
    EXPECT_EQ(GetLastError(), NTE_EXISTS);
    ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, 0));
    // A non-zero flags value makes the release fail and leaves the context open, so it can still
    // be released with 0.
    EXPECT_FALSE(CryptReleaseContext(provider, 1));
    EXPECT_EQ(GetLastError(), NTE_BAD_FLAGS);
    EXPECT_TRUE(CryptReleaseContext(provider, 0));

    // Provider type 24 is rejected as undefined.
    EXPECT_FALSE(CryptAcquireContextW(&provider, nullptr, nullptr, 24, kVerify));
    EXPECT_EQ(GetLastError(), NTE_PROV_TYPE_NOT_DEF);
    // One flag bit more than the verify flags is rejected.
    EXPECT_FALSE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, kVerify | 0x4));
    EXPECT_EQ(GetLastError(), NTE_BAD_FLAGS);
    // The variable was last set by the successful acquire before the release, so a 0 here shows
    // that failed calls write 0.
    EXPECT_EQ(provider, 0u) << "a failed call answers no context";
}

TEST(WinCrypt, FailureSwitches) {
    sim::ScopedMachine machine;
    machine->failures().Fail("CryptAcquireContextW", NTE_BAD_KEYSET, 1);
    HCRYPTPROV provider = 0;
    EXPECT_FALSE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, kVerify));
    EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
    // The switch was set for a single call, so the next acquire succeeds.
    ASSERT_TRUE(CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, kVerify));
    machine->failures().Fail("CryptGenRandom", NTE_FAIL, 1);
    BYTE buffer[8];
    EXPECT_FALSE(CryptGenRandom(provider, 8, buffer));
    EXPECT_EQ(GetLastError(), NTE_FAIL);
    // After the switched call has failed, generation works again on the same context.
    EXPECT_TRUE(CryptGenRandom(provider, 8, buffer));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
}

}  // namespace
