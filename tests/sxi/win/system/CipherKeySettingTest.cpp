// The cipher's default key from the Windows settings key "CipherDefaultKey".
#include <gtest/gtest.h>

#include "host/sim/Machine.h"
#include "host/win/registry.h"
#include "sxi/core/Blowfish.h"
#include "sxi/core/System.h"
#include "sxi/win/system/Registry.h"
#include "tests/sxi/core/CryptoTestSupport.h"

namespace {

using Sxi::String;
using Sxi::Crypto::Blowfish;

using cryptotest::ToHex;

// The key setting is empty at the start, so encrypting with an empty key uses the built-in default
// key. That output is saved for comparison.
TEST(CipherKeySetting, AConfiguredKeyReplacesTheShippedOne) {
    sim::ScopedMachine machine;
    EXPECT_TRUE(Sxi::System::CipherDefaultKeySetting().IsEmpty());
    String withDefault = Sxi::Crypto::EncryptToHex("command", "");

    const String settings = "Software\\Corvane\\Corvane Connect Setup";
    ASSERT_TRUE(Sxi::Registry::WriteString(HKEY_LOCAL_MACHINE, settings, "CipherDefaultKey", "00112233445566778899"));
    // DefaultKey picks up the written value even though encryption already ran once, so the
    // setting is read again rather than cached. Encryption with an empty key then changes too.
    EXPECT_EQ(ToHex(Blowfish::DefaultKey()), "00112233445566778899");
    EXPECT_NE(Sxi::Crypto::EncryptToHex("command", ""), withDefault);
    ASSERT_TRUE(Sxi::Registry::WriteString(HKEY_LOCAL_MACHINE, settings, "CipherDefaultKey", "not a key"));
    // A value that is not hex is ignored, and DefaultKey falls back to the built-in key.
    EXPECT_EQ(ToHex(Blowfish::DefaultKey()), "5E0B93C1D7A4268F3C71E90A4B2D58F6") << "an unusable setting is ignored";
}

}  // namespace
