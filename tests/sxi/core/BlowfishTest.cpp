/*
 * Checks the Blowfish cipher in three ways: against fixed ECB answers, against OpenSSL's BF-ECB
 * for random keys of every length from 1 to 56 bytes, and through its own CBC chaining and hex
 * text form. Each test builds ciphers from byte keys made with the cryptotest helpers, runs whole
 * 8-byte blocks through Encrypt/Decrypt or the single-block calls, and compares hex renderings. In
 * the CBC test, copies of a cipher share one chaining value, so the order of the encryptions
 * decides each result. The hex-text tests cover the zero-filled UTF-8 form that EncryptToHex
 * writes and the inputs that DecryptFromHex turns into an empty string.
 */
#include "sxi/core/Blowfish.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "host/sim/Machine.h"
#include "tests/support/Platform.h"
#include "tests/sxi/core/CryptoTestSupport.h"
#include "tests/sxi/core/TextTestSupport.h"

namespace {

using cryptotest::Bytes;
using cryptotest::FromHex;
using cryptotest::ToHex;
using Sxi::ByteArray;
using Sxi::String;
using Sxi::Crypto::Blowfish;

// Encrypts one block in place and renders it as hex. plainHex must give exactly 8 bytes, since
// EncryptBlock works on a whole block and ToHex reads 8. For example, key 0000000000000000 with
// plain 0000000000000000 must give 4EF997456198DD78, the first case below.
std::string EncryptBlockHex(const std::string& keyHex, const std::string& plainHex) {
    Blowfish cipher(Bytes(FromHex(keyHex)));
    std::string block = FromHex(plainHex);
    cipher.EncryptBlock(reinterpret_cast<uint8_t*>(block.data()));
    return ToHex(block.data(), 8);
}

// OpenSSL's Blowfish in ECB mode with the same key length; no cipher when OpenSSL cannot offer it.
struct OpenSslBlowfish {
    OpenSslBlowfish() {
        // Blowfish lives in OpenSSL 3's legacy provider. Loading one provider by hand stops the
        // default one from loading by itself, so both are loaded, once, and stay for the process.
        static OSSL_PROVIDER* standard = OSSL_PROVIDER_load(nullptr, "default");
        static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
        // cipher stays null when either provider failed to load or BF-ECB cannot be fetched; the
        // comparison test then skips instead of failing.
        if (standard && legacy) cipher = EVP_CIPHER_fetch(nullptr, "BF-ECB", nullptr);
    }
    ~OpenSslBlowfish() { EVP_CIPHER_free(cipher); }
    // The key length is set after the cipher is chosen and before the key is given, so OpenSSL
    // uses every byte of the key. Padding is off, so data must be a multiple of 8 bytes. The
    // output has 16 bytes of room beyond the input. A failing step gives the text "openssl failed"
    // instead of bytes, and that then fails the comparison.
    std::string Run(const std::string& key, const std::string& data, bool encrypt) const {
        EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
        std::string out(data.size() + 16, '\0');
        int written = 0, last = 0;
        bool ok = EVP_CipherInit_ex(context, cipher, nullptr, nullptr, nullptr, encrypt) == 1 &&
                  EVP_CIPHER_CTX_set_key_length(context, static_cast<int>(key.size())) == 1 &&
                  EVP_CipherInit_ex(context, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                    nullptr, encrypt) == 1 &&
                  EVP_CIPHER_CTX_set_padding(context, 0) == 1 &&
                  EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &written,
                                   reinterpret_cast<const unsigned char*>(data.data()),
                                   static_cast<int>(data.size())) == 1 &&
                  EVP_CipherFinal_ex(context, reinterpret_cast<unsigned char*>(out.data()) + written, &last) == 1;
        EVP_CIPHER_CTX_free(context);
        if (!ok) return "openssl failed";
        out.resize(static_cast<size_t>(written + last));
        return out;
    }
    EVP_CIPHER* cipher = nullptr;
};

// Each key/plain/cipher triple is checked both ways: encryption must give the cipher text, and
// DecryptBlock on the cipher text must bring back the plain text.
TEST(Blowfish, PublishedEcbVectors) {
    struct Case {
        const char *key, *plain, *cipher;
    } cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        // Keys of other lengths: prefixes of one long key.
        {"F0", "FEDCBA9876543210", "F9AD597C49DB005E"},
        {"F0E1", "FEDCBA9876543210", "E91D21C1D961A6D6"},
        {"F0E1D2", "FEDCBA9876543210", "E9C2B70A1BC65CF3"},
        {"F0E1D2C3", "FEDCBA9876543210", "BE1E639408640F05"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncryptBlockHex(c.key, c.plain), c.cipher) << "key " << c.key;
        Blowfish cipher(Bytes(FromHex(c.key)));
        std::string block = FromHex(c.cipher);
        cipher.DecryptBlock(reinterpret_cast<uint8_t*>(block.data()));
        EXPECT_EQ(ToHex(block.data(), 8), c.plain);
    }
}

// The fixed seed 5 makes every run use the same keys and data.
TEST(Blowfish, MatchesOpenSslForEveryKeyLength) {
    OpenSslBlowfish reference;
    if (reference.cipher == nullptr) GTEST_SKIP() << "OpenSSL's legacy provider (Blowfish) is not available";
    std::mt19937 random(5);
    for (size_t keyLength = 1; keyLength <= 56; ++keyLength) {
        std::string key = cryptotest::RandomBytes(random, keyLength);
        // Between 1 and 10 whole blocks; for example, random() % 10 == 3 gives 8 * 4 = 32 bytes.
        std::string data = cryptotest::RandomBytes(random, 8 * (1 + random() % 10));
        Blowfish cipher(Bytes(key));
        ByteArray enciphered = cipher.Encrypt(Bytes(data), Blowfish::Ecb);
        // ASSERT stops at the first key length that differs from OpenSSL, so the message names
        // that length.
        ASSERT_EQ(ToHex(enciphered), ToHex(reference.Run(key, data, true).data(), data.size()))
            << "key of " << keyLength << " bytes";
        // std::as_const picks the overload for a const array, which answers with a new ByteArray
        // (as constTwelve shows in the next test) rather than changing enciphered itself.
        EXPECT_EQ(cipher.Decrypt(std::as_const(enciphered), Blowfish::Ecb), Bytes(data));
    }
    // A longer key counts with its first 56 bytes only.
    std::string longKey = cryptotest::RandomBytes(random, 70);
    // 70 random bytes against their first 56: equal cipher texts show that key bytes past the 56th
    // have no effect.
    EXPECT_EQ(Blowfish(Bytes(longKey)).Encrypt(Bytes("8 bytes!"), Blowfish::Ecb),
              Blowfish(Bytes(longKey.substr(0, 56))).Encrypt(Bytes("8 bytes!"), Blowfish::Ecb));
}

// A writable array is enciphered in place, and the answer is false when it is refused. A const
// array gets a new array, which is null on refusal. 12 bytes is not a multiple of 8, so both modes
// refuse it; empty data and a read-only array are refused as well.
TEST(Blowfish, SizesThatAreNotWholeBlocksAreRefused) {
    Blowfish cipher(Bytes("key"));
    ByteArray twelve = Bytes("twelve bytes");
    ByteArray before = twelve.Copy();
    EXPECT_FALSE(cipher.Encrypt(twelve, Blowfish::Ecb));
    EXPECT_EQ(twelve, before) << "refused data stays untouched";
    EXPECT_FALSE(cipher.Decrypt(twelve, Blowfish::Cbc));
    ByteArray empty;
    EXPECT_FALSE(cipher.Encrypt(empty, Blowfish::Ecb));
    const ByteArray constTwelve = twelve;
    EXPECT_TRUE(cipher.Encrypt(constTwelve, Blowfish::Ecb).IsNull());
    ByteArray frozen = Bytes("8 bytes!");
    frozen.SetReadOnly();
    EXPECT_FALSE(cipher.Encrypt(frozen, Blowfish::Ecb)) << "a read-only ByteArray cannot be changed in place";
}

TEST(Blowfish, CbcContinuesOneChainAcrossCallsAndCopies) {
    // The chaining value given here is the cipher's start value; Chain reports it before any
    // encryption.
    Blowfish cipher(Bytes("chain key"), Blowfish::ChainValue{0x01020304u, 0x05060708u});
    EXPECT_EQ(cipher.Chain(), (Blowfish::ChainValue{0x01020304u, 0x05060708u}));
    const ByteArray block = Bytes("ABCDEFGH");
    ByteArray first = cipher.Encrypt(block, Blowfish::Cbc);
    // The copy shares the chain with cipher, so encrypting through copy carries on from first's
    // cipher block, not from the start value.
    Blowfish copy = cipher;
    ByteArray second = copy.Encrypt(block, Blowfish::Cbc);
    EXPECT_NE(first, second) << "the copy continues the shared chain";
    // After second, the shared chain holds second's first four bytes read most significant first;
    // for example, bytes 12 34 56 78 give left == 0x12345678.
    EXPECT_EQ(cipher.Chain().left, uint32_t(second[0]) << 24 | uint32_t(second[1]) << 16 | uint32_t(second[2]) << 8 | second[3]);
    // ResetChain returns to the start value given at construction, so the same block then
    // enciphers to first again.
    cipher.ResetChain();
    EXPECT_EQ(cipher.Encrypt(block, Blowfish::Cbc), first);

    // CBC equals ECB of (block XOR previous cipher block), starting from the chaining value.
    std::string plain = "sixteen byte msg";
    // With a chain of {0, 0}, the first CBC block is the plain block XOR 0, that is, plain ECB of
    // bytes 0..7. The second block is bytes 8..15 XOR the first cipher block, enciphered with ECB,
    // which is the x built below.
    Blowfish cbc(Bytes("k"), Blowfish::ChainValue{0, 0});
    ByteArray chained = cbc.Encrypt(Bytes(plain), Blowfish::Cbc);
    Blowfish ecb(Bytes("k"));
    ByteArray firstBlock = ecb.Encrypt(Bytes(plain.substr(0, 8)), Blowfish::Ecb);
    std::string x = plain.substr(8);
    for (int i = 0; i < 8; ++i) x[i] = static_cast<char>(x[i] ^ firstBlock[i]);
    EXPECT_EQ(chained, firstBlock.Appended(ecb.Encrypt(Bytes(x), Blowfish::Ecb).Data(), 8));
    // decipher gets no chaining value, yet it must read the first block back; this holds only if a
    // cipher built without one starts from {0, 0}.
    Blowfish decipher(Bytes("k"));
    EXPECT_EQ(decipher.Decrypt(std::as_const(chained), Blowfish::Cbc), Bytes(plain));
}

TEST(Blowfish, HexTextForm) {
    const String key = "daemon key";
    // EncryptToHex fills the UTF-8 bytes with zeros up to a whole block and writes two digits per
    // byte. 8 characters make one block (16 digits), and 9 make two blocks (32 digits).
    EXPECT_EQ(Sxi::Crypto::EncryptToHex("8 chars!", key).Length(), 16);
    EXPECT_EQ(Sxi::Crypto::EncryptToHex("9 chars!!", key).Length(), 32);
    String accented = String::FromUtf8("caf\xC3\xA9 abc");  // 7 ASCII bytes and one two-byte character
    String hex = Sxi::Crypto::EncryptToHex(accented, key);
    // Those 9 UTF-8 bytes need two blocks, hence 32 digits.
    EXPECT_EQ(hex.Length(), 32);
    EXPECT_TRUE(hex.IsHexDigits());
    // lower holds the same digits turned to lower case. Each digit is also checked to be upper
    // case already.
    std::u16string lower(hex.Units());
    for (char16_t& u : lower) {
        EXPECT_FALSE(u >= 'a' && u <= 'f') << "upper-case digits";
        if (u >= 'A' && u <= 'F') u = static_cast<char16_t>(u - 'A' + 'a');
    }
    EXPECT_EQ(Sxi::Crypto::DecryptFromHex(hex, key), accented);
    EXPECT_EQ(Sxi::Crypto::DecryptFromHex(String(lower.c_str()), key), accented) << "either case reads";
    EXPECT_NE(Sxi::Crypto::DecryptFromHex(hex, "other key"), accented);

    // The wire form: UTF-8, zero fill, ECB, upper-case hex.
    std::string padded = std::string("caf\xC3\xA9 abc") + std::string(7, '\0');
    Blowfish cipher(Bytes("daemon key"));
    ByteArray expected = cipher.Encrypt(Bytes(padded), Blowfish::Ecb);
    EXPECT_EQ(hex, expected.ToHex());

    // Each of these DecryptFromHex inputs gives the empty string: no text, non-hex text, 24 digits
    // (12 bytes, not whole blocks) and a cipher text whose plain bytes are all zero.
    EXPECT_EQ(Sxi::Crypto::EncryptToHex("", key), "");
    EXPECT_EQ(Sxi::Crypto::DecryptFromHex("", key), "");
    EXPECT_EQ(Sxi::Crypto::DecryptFromHex("not hex!", key), "");
    EXPECT_EQ(Sxi::Crypto::DecryptFromHex(hex.Mid(0, 24), key), "") << "not whole blocks";
    EXPECT_EQ(Sxi::Crypto::DecryptFromHex(Blowfish(Bytes("daemon key")).Encrypt(ByteArray(8), Blowfish::Ecb).ToHex(), key),
              "")
        << "all-zero data";

    // A key text of 57 'k' characters must encipher as its first 56 do, so the text beyond 56 is
    // cut off.
    String long57(std::u16string(57, u'k').c_str());
    EXPECT_EQ(Sxi::Crypto::EncryptToHex("text", long57), Sxi::Crypto::EncryptToHex("text", long57.Mid(0, 56)));
}

TEST(Blowfish, WithoutASettingTheDefaultKeyIsTheShippedValue) {
    platform::ScopedMachine machine;
    EXPECT_EQ(ToHex(Blowfish::DefaultKey()), "5E0B93C1D7A4268F3C71E90A4B2D58F6");
    String withDefault = Sxi::Crypto::EncryptToHex("command", "");
    EXPECT_EQ(withDefault, Blowfish().EncryptToHex("command"));
    // The same 16 bytes given as an explicit key must agree, so the default key acts as an
    // ordinary byte key.
    Blowfish byBytes(Bytes(FromHex("5E0B93C1D7A4268F3C71E90A4B2D58F6")));
    EXPECT_EQ(withDefault, byBytes.EncryptToHex("command"));
    EXPECT_EQ(Sxi::Crypto::DecryptFromHex(withDefault, ""), "command");

}

}  // namespace
