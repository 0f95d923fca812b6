#include "sxi/core/Hash.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>

#include <cstring>
#include <random>
#include <string>

#include "sxi/core/Sha1.h"
#include "tests/sxi/core/CryptoTestSupport.h"

namespace {

using cryptotest::FromHex;
using cryptotest::ToHex;
using cryptotest::Upper;
using Sxi::ByteArray;

std::string Sha1Hex(const std::string& message) {
    uint32_t digest[5];
    Sxi::Crypto::Sha1(message.data(), message.size(), digest);
    return ToHex(digest, 20);
}

std::string ContextSha1Hex(const std::string& message, size_t piece) {
    Sha1Context context;
    Sha1Init(&context);
    for (size_t at = 0; at < message.size(); at += piece) {
        size_t n = std::min(piece, message.size() - at);
        Sha1Input(&context, reinterpret_cast<const uint8_t*>(message.data() + at), static_cast<uint32_t>(n));
    }
    if (Sha1Result(&context) != 1) return "corrupted";
    uint8_t digest[20];
    Sha1Digest(&context, digest);
    return ToHex(digest, 20);
}

std::string OpenSslSha1Hex(const std::string& message) {
    unsigned char digest[20];
    SHA1(reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest);
    return ToHex(digest, 20);
}

// FIPS 180 and RFC 3174 examples.
struct Sha1Vector {
    std::string message;
    const char* digest;
};

std::vector<Sha1Vector> Sha1Vectors() {
    std::string rfcFour;
    for (int i = 0; i < 10; ++i) rfcFour += "0123456701234567012345670123456701234567012345670123456701234567";
    return {
        {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
        {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
        {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
        {rfcFour, "DEA356A2CDDD90C7A7ECEDC5EBB563934F460452"},
    };
}

TEST(Sha1, PublishedVectorsInEveryForm) {
    for (const auto& v : Sha1Vectors()) {
        SCOPED_TRACE(v.message.substr(0, 20));
        EXPECT_EQ(Sha1Hex(v.message), v.digest);
        ByteArray bytes = cryptotest::Bytes(v.message);
        uint32_t words[5];
        Sxi::Crypto::Sha1(bytes, words);
        EXPECT_EQ(ToHex(words, 20), v.digest) << "the words' memory bytes are the digest bytes";
        for (size_t piece : {size_t(1), size_t(63), size_t(64), size_t(1000)})
            EXPECT_EQ(ContextSha1Hex(v.message, piece), v.digest) << "fed in pieces of " << piece;
    }
}

TEST(Sha1, MatchesOpenSslAroundBlockBoundaries) {
    std::mt19937 random(1234);
    std::vector<size_t> lengths;
    for (size_t base : {0, 64, 128, 640, 4096})
        for (int delta = -9; delta <= 9; ++delta)
            if (int64_t(base) + delta >= 0) lengths.push_back(base + delta);
    for (int i = 0; i < 40; ++i) lengths.push_back(random() % 5000);
    for (size_t length : lengths) {
        std::string message = cryptotest::RandomBytes(random, length);
        std::string expected = OpenSslSha1Hex(message);
        ASSERT_EQ(Sha1Hex(message), expected) << "length " << length;
        ASSERT_EQ(ContextSha1Hex(message, 1 + random() % 100), expected) << "length " << length;
    }
}

TEST(Sha1, PortableAndAcceleratedTransformsAgree) {
    std::mt19937 random(99);
    std::string blocks = cryptotest::RandomBytes(random, 64 * 37);
    uint32_t portable[5], accelerated[5];
    std::memcpy(portable, Sxi::Crypto::Detail::kSha1Initial, 20);
    std::memcpy(accelerated, Sxi::Crypto::Detail::kSha1Initial, 20);
    Sxi::Crypto::Detail::Sha1BlocksPortable(portable, reinterpret_cast<const uint8_t*>(blocks.data()), 37);
    if (!Sxi::Crypto::Detail::HasSha1Instructions()) GTEST_SKIP() << "this processor has no SHA instructions";
    Sxi::Crypto::Detail::Sha1BlocksAccelerated(accelerated, reinterpret_cast<const uint8_t*>(blocks.data()), 37);
    EXPECT_EQ(0, std::memcmp(portable, accelerated, 20));
}

TEST(Sha1, ContextAfterResultIsCorruptedByInput) {
    Sha1Context context;
    Sha1Init(&context);
    Sha1Input(&context, reinterpret_cast<const uint8_t*>("abc"), 3);
    ASSERT_EQ(Sha1Result(&context), 1);
    EXPECT_EQ(Sha1Result(&context), 1) << "a second result changes nothing";
    uint8_t digest[20];
    Sha1Digest(&context, digest);
    EXPECT_EQ(ToHex(digest, 20), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    Sha1Input(&context, reinterpret_cast<const uint8_t*>("d"), 0);
    EXPECT_EQ(Sha1Result(&context), 1) << "no bytes: nothing happens";
    Sha1Input(&context, reinterpret_cast<const uint8_t*>("d"), 1);
    EXPECT_EQ(Sha1Result(&context), 0);

    Sha1Init(&context);
    context.lengthHigh = 0xFFFFFFFFu;
    context.lengthLow = 0xFFFFFFF8u;  // one more byte overflows the 64-bit bit count
    Sha1Input(&context, reinterpret_cast<const uint8_t*>("a"), 1);
    EXPECT_EQ(Sha1Result(&context), 0);
}

std::string HmacHex(const std::string& data, const std::string& key) {
    uint32_t digest[5];
    Sxi::Crypto::HmacSha1(data.data(), data.size(), key.data(), key.size(), digest);
    return ToHex(digest, 20);
}

TEST(HmacSha1, Rfc2202Vectors) {
    struct Case {
        std::string key, data;
        const char* mac;
    } cases[] = {
        {std::string(20, '\x0b'), "Hi There", "B617318655057264E28BC0B6FB378C8EF146BE00"},
        {"Jefe", "what do ya want for nothing?", "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79"},
        {std::string(20, '\xaa'), std::string(50, '\xdd'), "125D7342B9AC11CD91A39AF48AA17B4F63F175D3"},
        {FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "4C9007F4026250C6BC8414F9BF50C86C2D7235DA"},
        {std::string(20, '\x0c'), "Test With Truncation", "4C1A03424B55E07FE7F27BE1D58BB9324A9A5A04"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "AA4AE5E15272D00E95705637CE8A3B55ED402112"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "E8E99D0F45237D786D6BBAA7965C7808BBFF1A91"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HmacHex(c.data, c.key), c.mac) << c.data;
        uint32_t digest[5];
        Sxi::Crypto::HmacSha1(cryptotest::Bytes(c.data), cryptotest::Bytes(c.key), digest);
        EXPECT_EQ(ToHex(digest, 20), c.mac);
    }
}

TEST(HmacSha1, KeysOfBlockSizeAreUsedDirectlyLongerOnesHashed) {
    std::mt19937 random(7);
    for (size_t keyLength : {0, 1, 63, 64, 65, 200}) {
        std::string key = cryptotest::RandomBytes(random, keyLength);
        std::string data = cryptotest::RandomBytes(random, 100);
        unsigned char mac[20];
        unsigned int size = 0;
        HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
             data.size(), mac, &size);
        EXPECT_EQ(HmacHex(data, key), ToHex(mac, size)) << "key of " << keyLength << " bytes";
    }
    // A 65-byte key acts as its SHA-1 digest; a 64-byte key does not.
    std::string longKey(65, 'k');
    uint32_t hashed[5];
    Sxi::Crypto::Sha1(longKey.data(), longKey.size(), hashed);
    EXPECT_EQ(HmacHex("m", longKey), HmacHex("m", std::string(reinterpret_cast<char*>(hashed), 20)));
    EXPECT_NE(HmacHex("m", std::string(64, 'k')), HmacHex("m", std::string(63, 'k')));
}

std::string DeriveHex(const std::string& password, const std::string& salt, int iterations, int length) {
    return ToHex(Sxi::Crypto::DeriveKey(password.data(), static_cast<int32_t>(password.size()), salt.data(),
                                        static_cast<int32_t>(salt.size()), iterations, length));
}

TEST(DeriveKey, Rfc6070AndIeee80211iVectors) {
    EXPECT_EQ(DeriveHex("password", "salt", 1, 20), "0C60C80F961F0E71F3A9B524AF6012062FE037A6");
    EXPECT_EQ(DeriveHex("password", "salt", 2, 20), "EA6C014DC72D6F8CCD1ED92ACE1D41F0D8DE8957");
    EXPECT_EQ(DeriveHex("password", "salt", 4096, 20), "4B007901B765489ABEAD49D926F721D065A429C1");
    EXPECT_EQ(DeriveHex("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25),
              "3D2EEC4FE41C849B80C8D83662C0E44A8B291A964CF2F07038");
    EXPECT_EQ(DeriveHex(std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096, 16),
              "56FA6AA75548099DCC37D7F03425E0C3");
    // WPA pre-shared keys (passphrase, SSID, 4096 iterations, 32 bytes).
    EXPECT_EQ(DeriveHex("password", "IEEE", 4096, 32),
              "F42C6FC52DF0EBEF9EBB4B90B38A5F902E83FE1B135A70E23AED762E9710A12E");
    EXPECT_EQ(DeriveHex("ThisIsAPassword", "ThisIsASSID", 4096, 32),
              "0DC0D6EB90555ED6419756B9A15EC3E3209B63DF707DD508D14581F8982721AF");
}

TEST(DeriveKey, MatchesOpenSslForOddLengths) {
    std::mt19937 random(11);
    for (int keyLength : {1, 19, 20, 21, 40, 41, 100}) {
        std::string password = cryptotest::RandomBytes(random, random() % 80);
        std::string salt = cryptotest::RandomBytes(random, 1 + random() % 40);
        int iterations = 1 + static_cast<int>(random() % 50);
        std::string expected(static_cast<size_t>(keyLength), '\0');
        ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                                         reinterpret_cast<const unsigned char*>(salt.data()),
                                         static_cast<int>(salt.size()), iterations, keyLength,
                                         reinterpret_cast<unsigned char*>(expected.data())),
                  1);
        EXPECT_EQ(DeriveHex(password, salt, iterations, keyLength), ToHex(expected.data(), expected.size()))
            << "key length " << keyLength;
    }
    std::string key21 = DeriveHex("password", "salt", 3, 21);
    EXPECT_EQ(key21.substr(0, 40), DeriveHex("password", "salt", 3, 20)) << "the first block is unchanged";
    EXPECT_EQ(key21.substr(40), DeriveHex("password", "salt", 3, 40).substr(40, 2)) << "the last byte starts block 2";
}

TEST(DeriveKey, PreconditionsGiveAnEmptyKey) {
    const char* p = "pw";
    const char* s = "salt";
    EXPECT_TRUE(Sxi::Crypto::DeriveKey(p, 2, s, 4, 0, 20).IsNull()) << "iterations 0";
    EXPECT_TRUE(Sxi::Crypto::DeriveKey(p, 2, s, 4, 1, 0).IsNull()) << "key length 0";
    EXPECT_TRUE(Sxi::Crypto::DeriveKey(p, 2, s, 4, 1, 0x100001).IsNull()) << "key length 1048577";
    EXPECT_TRUE(Sxi::Crypto::DeriveKey(p, 2, s, 0, 1, 20).IsNull()) << "empty salt";
    EXPECT_TRUE(Sxi::Crypto::DeriveKey(p, 2, s, 0x100001, 1, 20).IsNull()) << "salt too long";
    EXPECT_TRUE(Sxi::Crypto::DeriveKey(p, -1, s, 4, 1, 20).IsNull()) << "negative password length";
    EXPECT_TRUE(Sxi::Crypto::DeriveKey(nullptr, 0, s, 4, 1, 20).IsNull()) << "no password";
    EXPECT_TRUE(Sxi::Crypto::DeriveKey(p, 2, nullptr, 4, 1, 20).IsNull()) << "no salt";
    EXPECT_TRUE(Sxi::Crypto::DeriveKey(ByteArray(), cryptotest::Bytes("salt"), 1, 20).IsNull())
        << "the empty password ByteArray has no data";
    EXPECT_EQ(Sxi::Crypto::DeriveKey(p, 0, s, 4, 1, 20).Size(), 20) << "a zero-length password is allowed";
    EXPECT_EQ(Sxi::Crypto::DeriveKey(cryptotest::Bytes("pw"), cryptotest::Bytes("salt"), 1, 21).Size(), 21);
}

TEST(Md5, DigestsAndFinishedState) {
    // RFC 1321 examples.
    EXPECT_EQ(ToHex(Sxi::Crypto::Md5OfBytes(ByteArray())), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(ToHex(Sxi::Crypto::Md5OfBytes(cryptotest::Bytes("abc"))), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(ToHex(Sxi::Crypto::Md5OfBytes(cryptotest::Bytes("message digest"))), "F96B697D7CB7938D525A2F31AAF161D0");

    Sxi::Crypto::Md5 md5;
    EXPECT_TRUE(md5.Update("message ", 8));
    EXPECT_FALSE(md5.Update(nullptr, 3)) << "null bytes with a length";
    EXPECT_FALSE(md5.Update("x", -1));
    EXPECT_TRUE(md5.Update("digest", 6));
    ByteArray digest = md5.Final();
    EXPECT_EQ(ToHex(digest), "F96B697D7CB7938D525A2F31AAF161D0");
    EXPECT_FALSE(md5.Update("more", 4)) << "nothing is taken after Final";
    EXPECT_EQ(md5.Final(), digest) << "Final answers the same digest again";
}

// FIPS 180-2 examples, fed whole and in pieces.
TEST(Sha256, PublishedDigestsWholeAndInPieces) {
    const std::pair<std::string, const char*> vectors[] = {
        {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
        {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
        {std::string(1000000, 'a'), "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
    };
    for (const auto& [message, digest] : vectors) {
        EXPECT_EQ(ToHex(Sxi::Crypto::Sha256OfBytes(cryptotest::Bytes(message))), digest) << message.size();
        Sxi::Crypto::Sha256 sha;
        for (size_t at = 0; at < message.size(); at += 4099)
            ASSERT_TRUE(sha.Update(message.data() + at, static_cast<int32_t>(std::min<size_t>(4099, message.size() - at))));
        EXPECT_EQ(ToHex(sha.Final()), digest);
        EXPECT_FALSE(sha.Update("x", 1)) << "nothing is taken after Final";
    }
    EXPECT_TRUE(Sxi::Crypto::Sha256OfBytes(nullptr, 3).IsNull()) << "null bytes with a length";
}

}  // namespace
