/*
 * Checks the key rules of the networking core against fixed cases, generated keys and an outside
 * tool. Passphrases must be 8 to 63 printable ASCII characters, pre-shared keys exactly 64 hex
 * digits and WEP keys 10 or 26 hex digits. The generators run inside a ScopedMachine, whose random
 * source can be made to fail, and then each of them returns an empty String. Derivation is checked
 * against fixed vectors and, when wpa_passphrase is installed, against its output for random names
 * and passphrases, with each name turned into text by SsidFromBytes first.
 */
#include "sxi/core/net/WirelessKeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "host/sim/Machine.h"
#include "sxi/core/net/WLanSsid.h"
#include "tests/support/Platform.h"
#include "tests/support/Command.h"

namespace {

using Sxi::String;
using namespace Sxi::Networking;

TEST(WirelessKeys, ValidityTests) {
    EXPECT_FALSE(IsValidPassphrase("1234567"));
    EXPECT_TRUE(IsValidPassphrase("12345678"));
    EXPECT_TRUE(IsValidPassphrase(String::FromAscii(std::string(63, 'x').c_str())));
    EXPECT_FALSE(IsValidPassphrase(String::FromAscii(std::string(64, 'x').c_str())));
    EXPECT_TRUE(IsValidPassphrase("with space ~"));
    EXPECT_FALSE(IsValidPassphrase("with\ttab12"));
    // The text is nine characters, well inside the length range, so the two é characters alone
    // make it fail.
    EXPECT_FALSE(IsValidPassphrase(String::FromUtf8("caf\xC3\xA9-caf\xC3\xA9")));

    std::string hex64(64, 'a');
    EXPECT_TRUE(IsValidPreSharedKey(String::FromAscii(hex64.c_str())));
    // 63 hex digits fails on its length; the next case is 64 long but fails on the letter g.
    EXPECT_FALSE(IsValidPreSharedKey(String::FromAscii(hex64.substr(1).c_str())));
    EXPECT_FALSE(IsValidPreSharedKey(String::FromAscii((hex64.substr(1) + "g").c_str())));

    EXPECT_TRUE(IsValidWepKey("0123456789"));
    EXPECT_TRUE(IsValidWepKey("abcdefABCD"));
    EXPECT_TRUE(IsValidWepKey("0123456789abcdef0123456789"));
    EXPECT_FALSE(IsValidWepKey("01234567890"));
    EXPECT_FALSE(IsValidWepKey("abcde")) << "five typed characters are not a WEP key here";
    EXPECT_FALSE(IsValidWepKey("0123456789abcdef012345678g"));
}

TEST(WirelessKeys, GeneratedKeys) {
    platform::ScopedMachine machine;
    // Requests below 8 are raised to 8 and requests above 63 are cut to 63.
    EXPECT_EQ(GeneratePassphrase(0).Length(), 8);
    EXPECT_EQ(GeneratePassphrase(7).Length(), 8);
    EXPECT_EQ(GeneratePassphrase(20).Length(), 20);
    EXPECT_EQ(GeneratePassphrase(63).Length(), 63);
    EXPECT_EQ(GeneratePassphrase(64).Length(), 63);
    EXPECT_EQ(GeneratePassphrase(100).Length(), 63);
    // 0x10014 & 0xFFFF = 0x14, which is 20 and inside the range, so the request is kept as 20.
    EXPECT_EQ(GeneratePassphrase(0x10014).Length(), 20) << "only the low 16 bits count";
    std::string seen;
    // Pools 50 × 63 = 3150 drawn characters, so that rare characters of the alphabet still have a
    // fair chance to show up.
    for (int i = 0; i < 50; ++i) {
        String passphrase = GeneratePassphrase(63);
        EXPECT_TRUE(IsValidPassphrase(passphrase));
        for (int32_t u = 0; u < passphrase.Length(); ++u) seen.push_back(static_cast<char>(passphrase[u]));
    }
    for (char excluded : std::string("015ilIOS")) EXPECT_EQ(seen.find(excluded), std::string::npos) << excluded;
    // The alphabet has more than 63 characters, so no single passphrase can show all of them; only
    // the pooled draws can.
    EXPECT_GT(std::string(kPassphraseAlphabet).size(), 63u);
    for (char c : std::string(kPassphraseAlphabet)) EXPECT_NE(seen.find(c), std::string::npos) << "never drew " << c;

    String wep40 = GenerateWep40Key(), wep104 = GenerateWep104Key();
    EXPECT_EQ(wep40.Length(), 10);
    EXPECT_EQ(wep104.Length(), 26);
    EXPECT_TRUE(IsValidWepKey(wep40));
    EXPECT_TRUE(IsValidWepKey(wep104));
    // A second key equal to the first would mean generation is not drawing fresh random bytes.
    EXPECT_NE(GenerateWep104Key(), wep104);
}

TEST(WirelessKeys, NoRandomSourceMeansNoKey) {
    platform::ScopedMachine machine;
    // From here on every request for random bytes fails, and each generator must then give an
    // empty String rather than a weak key.
    platform::Fail(*machine, platform::kRandomFails, sim::Failures::kAlways);
    EXPECT_EQ(GeneratePassphrase(12), "");
    EXPECT_EQ(GenerateWep40Key(), "");
    EXPECT_EQ(GenerateWep104Key(), "");
}

TEST(WirelessKeys, PreSharedKeyVectors) {
    // IEEE 802.11i pass-phrase to PSK examples.
    EXPECT_EQ(DerivePreSharedKey("password", "IEEE"),
              "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E");
    EXPECT_EQ(DerivePreSharedKey("ThisIsAPassword", "ThisIsASSID"),
              "0DC0D6EB90555ED6419756B9A15EC3E3209B63DF707DD508D14581F8982721AF");
    EXPECT_EQ(DerivePreSharedKey("short", "IEEE"), "") << "not a valid passphrase";
    EXPECT_EQ(DerivePreSharedKey("password", ""), "") << "no network name to salt with";
}

// Wraps the argument in single quotes for the shell and turns each quote inside into '\'' (close,
// escaped quote, reopen), so it's becomes 'it'\''s'.
std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// The psk line of wpa_passphrase, in upper case; empty when the tool is missing or refuses.
std::string WpaPassphrase(const std::string& ssid, const std::string& passphrase) {
    std::string command = "wpa_passphrase " + Quote(ssid) + " " + Quote(passphrase) + " 2>/dev/null";
    std::string output = testsupport::RunCommand(command);
    // The search needs the tab straight before psk=, and 5 is the length of "\tpsk=", so the
    // substring starts at the first hex digit.
    size_t at = output.find("\tpsk=");
    if (at == std::string::npos) return "";
    std::string psk = output.substr(at + 5, 64);
    for (char& c : psk) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return psk;
}

TEST(WirelessKeys, PreSharedKeyMatchesWpaPassphrase) {
    // The known pair doubles as the check that the tool exists and answers.
    if (WpaPassphrase("IEEE", "password").empty()) GTEST_SKIP() << "wpa_passphrase (wpasupplicant) is not installed";
    std::mt19937 random(80211);
    // The quote, backslash and double quote at the end put Quote to work on the characters the
    // shell treats specially.
    const std::string printable = " !#$%&()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`abcxyz{|}~'\\\"";
    auto pick = [&](size_t length) {
        std::string s;
        while (s.size() < length) s.push_back(printable[random() % printable.size()]);
        return s;
    };
    std::vector<std::pair<std::string, std::string>> cases = {
        {"Caf\xC3\xA9 Gro\xC3\x9F", "12345678"},  // a UTF-8 network name is salted with its UTF-8 bytes
        {std::string(32, 'Z'), std::string(63, 'a')},
        {"Bad\xC3(\xFF\x01", "12345678"},  // a name that is not text is salted with its own bytes
    };
    // Random names are 1 to 32 characters and passphrases 8 + (0..55), that is 8 to 63, so every
    // case stays valid.
    for (int i = 0; i < 6; ++i) cases.push_back({pick(1 + random() % 32), pick(8 + random() % 56)});
    for (const auto& [ssid, passphrase] : cases) {
        std::string expected = WpaPassphrase(ssid, passphrase);
        // A result that is not 64 characters means the tool refused the pair, which would make the
        // comparison meaningless.
        ASSERT_EQ(expected.size(), 64u) << ssid << " / " << passphrase;
        String derived = DerivePreSharedKey(String::FromUtf8(passphrase.c_str()), SsidFromBytes(ssid));
        EXPECT_EQ(derived, String::FromAscii(expected.c_str())) << ssid << " / " << passphrase;
    }
}

}  // namespace
