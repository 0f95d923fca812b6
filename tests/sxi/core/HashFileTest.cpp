// The file forms of MD5 and CRC-32 against zlib and OpenSSL on files of the simulated disk.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <filesystem>
#include <random>
#include <vector>

#include "host/sim/Machine.h"
#include "tests/support/Platform.h"
#include "sxi/core/Crc32.h"
#include "sxi/core/Hash.h"
#include "sxi/core/File.h"
#include "tests/sxi/core/CryptoTestSupport.h"

namespace {

using Sxi::String;

class HashFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::mt19937 random(21);
        a = cryptotest::RandomBytes(random, 5000);
        b = cryptotest::RandomBytes(random, 1023);
        Write("a.bin", a);
        Write("b.bin", b);
        Write("empty.bin", "");
    }
    void Write(const char* name, const std::string& bytes) {
        platform::WriteMachineFile(*machine, platform::ScratchMachinePath(name), bytes);
    }
    static uint32_t Zlib(const std::string& bytes) {
        return crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    }

    platform::ScopedMachine machine;
    std::string a, b;
};

TEST_F(HashFiles, Crc32OfFilesAndLists) {
    EXPECT_EQ(Sxi::Crc32::OfFile(platform::Scratch("a.bin")), Zlib(a));
    EXPECT_EQ(Sxi::Crc32::OfFile(platform::Scratch("empty.bin")), 0u);
    EXPECT_EQ(Sxi::Crc32::OfFile(platform::Scratch("missing.bin")), 0u);
    std::vector<String> list{platform::Scratch("a.bin"), platform::Scratch("missing.bin"), platform::Scratch("b.bin")};
    EXPECT_EQ(Sxi::Crc32::OfFiles(list), Zlib(a + b)) << "one stream, unopenable files skipped";
    EXPECT_EQ(Sxi::Crc32::OfFiles(Sxi::Array<String>(list)), Zlib(a + b));

    Sxi::File file(platform::Scratch("a.bin"), Sxi::File::kRead);
    file.Seek(1000);
    EXPECT_EQ(Sxi::Crc32::OfOpenFile(file), Zlib(a.substr(1000))) << "from the current position";
    uint32_t value = 0x1234;
    Sxi::Crc32::UpdatePath(platform::Scratch("missing.bin"), value);
    EXPECT_EQ(value, 0x1234u);
}

TEST_F(HashFiles, Md5OfFile) {
    unsigned char digest[16];
    unsigned int size = 0;
    EVP_Digest(a.data(), a.size(), digest, &size, EVP_md5(), nullptr);
    EXPECT_EQ(cryptotest::ToHex(Sxi::Crypto::Md5OfFile(platform::Scratch("a.bin"))), cryptotest::ToHex(digest, 16));
    EXPECT_EQ(cryptotest::ToHex(Sxi::Crypto::Md5OfFile(platform::Scratch("empty.bin"))), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_TRUE(Sxi::Crypto::Md5OfFile(platform::Scratch("missing.bin")).IsNull());
    platform::Fail(*machine, platform::kReadFails, 1, 1);
    EXPECT_TRUE(Sxi::Crypto::Md5OfFile(platform::Scratch("a.bin")).IsNull()) << "a read failure is no digest of part of the file";
}

}  // namespace
