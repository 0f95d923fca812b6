#include "sxi/core/FileSignature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/sim/Machine.h"
#include "tests/support/Platform.h"
#include "sxi/core/File.h"

namespace {

namespace fs = std::filesystem;
using Sxi::ByteArray;
using Sxi::String;
using namespace Sxi::Crypto;

std::string ReadHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteHost(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// Two RSA key pairs made by the openssl tool: PKCS #1 private keys and SubjectPublicKeyInfo public
// keys as PEM files. They are made once per build folder (each test runs in a process of its own):
// a process makes all four in a folder of its own and renames it into place, so tests running
// side by side never see half a set.
class FileSignature : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::path data = fs::path(SXI_BINARY_DIR) / "test-data";
        keys = new fs::path(data / "rsa");
        if (fs::exists(*keys / "two.pub")) return;
        fs::path work = data / ("rsa." + std::to_string(getpid()));
        fs::create_directories(work);
        for (const char* name : {"one", "two"}) {
            fs::path key = work / (std::string(name) + ".pem"), pub = work / (std::string(name) + ".pub");
            if (Shell("openssl genrsa -traditional -out " + Quote(key) + " 2048") != 0 ||
                Shell("openssl rsa -in " + Quote(key) + " -pubout -out " + Quote(pub)) != 0)
                available = false;
        }
        std::error_code taken;
        if (available) fs::rename(work, *keys, taken);  // fails when another process was first
        fs::remove_all(work, taken);
    }
    static void TearDownTestSuite() { delete keys; }
    void SetUp() override {
        if (!available) GTEST_SKIP() << "the openssl tool is not available";
        drive = platform::ScratchHostFolder(*machine);
        for (const char* name : {"one.pem", "one.pub", "two.pem", "two.pub"})
        {
            fs::copy_file(*keys / name, drive / name, fs::copy_options::overwrite_existing);
            // Readable by the machine's user, whoever made them on the host.
            fs::permissions(drive / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                              fs::perms::others_read);
        }
        WriteHost(drive / "update.zip", std::string(5000, 'u') + "end");
    }

    // `openssl dgst -md5 -verify` of a signature we made.
    bool OpensslVerifies(const char* publicKey, const ByteArray& signature, const char* file) {
        WriteHost(drive / "sig.bin", std::string(reinterpret_cast<const char*>(signature.Data()),
                                                 static_cast<size_t>(signature.Size())));
        return Shell("openssl dgst -md5 -verify " + Quote(drive / publicKey) + " -signature " +
                   Quote(drive / "sig.bin") + " " + Quote(drive / file)) == 0;
    }

    static inline fs::path* keys = nullptr;
    static inline bool available = true;
    platform::ScopedMachine machine;
    fs::path drive;
};

TEST_F(FileSignature, OurSignaturesVerifyWithOpenssl) {
    ByteArray key = ReadPrivateKeyPem(platform::Scratch("one.pem"));
    ASSERT_GT(key.Size(), 1000);
    ByteArray signature = SignFile(platform::Scratch("update.zip"), key);
    EXPECT_EQ(signature.Size(), 256) << "as long as the modulus";
    EXPECT_TRUE(OpensslVerifies("one.pub", signature, "update.zip"));
    EXPECT_FALSE(OpensslVerifies("two.pub", signature, "update.zip"));
    EXPECT_TRUE(VerifyFile(platform::Scratch("update.zip"), signature, ReadPublicKeyPem(platform::Scratch("one.pub"))));

    WriteHost(drive / "empty.bin", "");
    ByteArray ofEmpty = SignFile(platform::Scratch("empty.bin"), key);
    EXPECT_EQ(ofEmpty.Size(), 256);
    EXPECT_TRUE(OpensslVerifies("one.pub", ofEmpty, "empty.bin"));
    EXPECT_TRUE(VerifyFile(platform::Scratch("empty.bin"), ofEmpty, ReadPublicKeyPem(platform::Scratch("one.pub"))));
}

TEST_F(FileSignature, OpensslSignaturesVerifyHere) {
    ASSERT_EQ(Shell("openssl dgst -md5 -sign " + Quote(drive / "one.pem") + " -out " + Quote(drive / "theirs.sig") +
                  " " + Quote(drive / "update.zip")),
              0);
    ByteArray signature = Sxi::File::ReadAll(platform::Scratch("theirs.sig"));
    ByteArray one = ReadPublicKeyPem(platform::Scratch("one.pub")), two = ReadPublicKeyPem(platform::Scratch("two.pub"));
    EXPECT_TRUE(VerifyFile(platform::Scratch("update.zip"), signature, one));
    EXPECT_FALSE(VerifyFile(platform::Scratch("update.zip"), signature, two)) << "another key";
    EXPECT_FALSE(VerifyFile(platform::Scratch("update.zip"), ByteArray(), one)) << "no signature";
    EXPECT_FALSE(VerifyFile(platform::Scratch("missing.zip"), signature, one));
    EXPECT_FALSE(VerifyFile(platform::Scratch("update.zip"), signature, ByteArray("junk", 4))) << "an unreadable key";
    EXPECT_FALSE(VerifyFile(platform::Scratch("update.zip"), signature, ReadPrivateKeyPem(platform::Scratch("one.pem")))) << "not a public key";

    std::string changed = ReadHost(drive / "update.zip");
    changed[2500] = 'v';
    WriteHost(drive / "update.zip", changed);
    EXPECT_FALSE(VerifyFile(platform::Scratch("update.zip"), signature, one)) << "one byte changed";
}

TEST_F(FileSignature, SigningFailures) {
    ByteArray key = ReadPrivateKeyPem(platform::Scratch("one.pem"));
    EXPECT_TRUE(SignFile(platform::Scratch("missing.bin"), key).IsNull());
    EXPECT_TRUE(SignFile(platform::Scratch("update.zip"), ByteArray()).IsNull());
    EXPECT_TRUE(SignFile(platform::Scratch("update.zip"), ReadPublicKeyPem(platform::Scratch("one.pub"))).IsNull()) << "a public key cannot sign";
    // The Mac's stream reads the whole file at once; Windows reads it in pieces.
    platform::Fail(*machine, platform::kReadFails, 1, platform::kIsMac ? 0 : 2);
    EXPECT_TRUE(SignFile(platform::Scratch("update.zip"), key).IsNull()) << "a file that cannot be read whole is not signed";
}

// The update's form: SHA-256 with RSA over bytes in memory, checked against the openssl tool both ways.
TEST_F(FileSignature, Sha256SignaturesOfBytesInterchangeWithOpenssl) {
    const ByteArray archive = Sxi::File::ReadAll(platform::Scratch("update.zip"));
    const ByteArray one = ReadPublicKeyPem(platform::Scratch("one.pub")), two = ReadPublicKeyPem(platform::Scratch("two.pub"));
    ByteArray ours = SignBytesSha256(archive, ReadPrivateKeyPem(platform::Scratch("one.pem")));
    ASSERT_EQ(ours.Size(), 256);
    WriteHost(drive / "ours.sig", std::string(reinterpret_cast<const char*>(ours.Data()), 256));
    EXPECT_EQ(Shell("openssl dgst -sha256 -verify " + Quote(drive / "one.pub") + " -signature " +
                    Quote(drive / "ours.sig") + " " + Quote(drive / "update.zip")),
              0);
    EXPECT_NE(Shell("openssl dgst -md5 -verify " + Quote(drive / "one.pub") + " -signature " +
                    Quote(drive / "ours.sig") + " " + Quote(drive / "update.zip")),
              0)
        << "not the MD5 form";

    ASSERT_EQ(Shell("openssl dgst -sha256 -sign " + Quote(drive / "one.pem") + " -out " + Quote(drive / "theirs.sig") +
                    " " + Quote(drive / "update.zip")),
              0);
    const ByteArray theirs = Sxi::File::ReadAll(platform::Scratch("theirs.sig"));
    EXPECT_TRUE(VerifyBytesSha256(archive, theirs, one));
    EXPECT_FALSE(VerifyBytesSha256(archive, theirs, two)) << "another key";
    EXPECT_FALSE(VerifyBytesSha256(archive, ByteArray(), one)) << "no signature";
    EXPECT_FALSE(VerifyBytesSha256(archive, theirs, ByteArray("junk", 4))) << "an unreadable key";
    EXPECT_FALSE(VerifyBytesSha256(archive, theirs, ByteArray())) << "no key";
    EXPECT_FALSE(VerifyBytesSha256(archive, SignFile(platform::Scratch("update.zip"), ReadPrivateKeyPem(platform::Scratch("one.pem"))), one))
        << "an MD5 signature of the same bytes";
    std::string changed = ReadHost(drive / "update.zip");
    changed[2500] = 'v';
    EXPECT_FALSE(VerifyBytesSha256(ByteArray(changed.data(), static_cast<int32_t>(changed.size())), theirs, one))
        << "one byte changed";
    EXPECT_TRUE(SignBytesSha256(archive, one).IsNull()) << "a public key cannot sign";
}

TEST_F(FileSignature, PemTextForms) {
    ByteArray der = ReadPublicKeyPem(platform::Scratch("one.pub"));
    ASSERT_EQ(der.Size(), 294) << "a 2048-bit RSA public key";
    String pem = PublicKeyToPem(der);
    std::string theirs = ReadHost(drive / "one.pub");
    ByteArray ours = pem.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    std::string text(reinterpret_cast<const char*>(ours.Data()), static_cast<size_t>(ours.Size()));
    std::string withoutCr;
    for (char c : text)
        if (c != '\r') withoutCr += c;
    EXPECT_EQ(withoutCr, theirs) << "openssl's PEM with CR LF line ends";
    EXPECT_NE(text.find("-----\r\n"), std::string::npos);
    Sxi::Array<String> lines = pem.Split(String("\r\n"));
    ASSERT_EQ(lines.Count(), 10u) << "boundary, 6 x 64, 8, boundary and the final empty piece";
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(lines[i].Length(), 64);
    EXPECT_EQ(lines[7].Length(), 8);
    EXPECT_EQ(PublicKeyFromPemText(pem), der);
    EXPECT_EQ(PublicKeyToPem(ByteArray()), "");

    String lfOnly = String::FromUtf8(theirs.c_str());
    EXPECT_EQ(PublicKeyFromPemText(lfOnly), der) << "LF-only line ends";
    EXPECT_EQ(PublicKeyFromPemText("Key follows:\n" + lfOnly), der) << "text before the boundary";
    EXPECT_TRUE(PublicKeyFromPemText(lfOnly.Replace(String("\nMII"), String("\n MII"))).IsNull())
        << "a space in the body";
    EXPECT_TRUE(PublicKeyFromPemText(lfOnly.Replace(String("-----END"), String("-----FIN"))).IsNull());

    ByteArray privateDer = ReadPrivateKeyPem(platform::Scratch("one.pem"));
    String privatePem = PrivateKeyToPem(privateDer);
    EXPECT_TRUE(privatePem.StartsWith(String("-----BEGIN RSA PRIVATE KEY-----\r\n")));
    EXPECT_EQ(PrivateKeyFromPemText(privatePem), privateDer);
    EXPECT_TRUE(PublicKeyFromPemText(privatePem).IsNull()) << "a private key is no public key";
    EXPECT_TRUE(ReadPublicKeyPem(platform::Scratch("missing.pem")).IsNull());
}

}  // namespace
