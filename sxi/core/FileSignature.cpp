#include "sxi/core/FileSignature.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

#include "sxi/core/File.h"

namespace Sxi::Crypto {

namespace {

constexpr int32_t kChunk = 1024;
constexpr size_t kMaxSignature = 2048;  // keys up to 16384 bits

const char kPublicBegin[] = "-----BEGIN PUBLIC KEY-----";
const char kPublicEnd[] = "-----END PUBLIC KEY-----";
const char kPrivateBegin[] = "-----BEGIN RSA PRIVATE KEY-----";
const char kPrivateEnd[] = "-----END RSA PRIVATE KEY-----";
const char kCertificateBegin[] = "-----BEGIN CERTIFICATE-----";
const char kCertificateEnd[] = "-----END CERTIFICATE-----";

struct Freer {
    void operator()(BIO* p) const { BIO_free(p); }
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
    void operator()(EVP_MD* p) const { EVP_MD_free(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Freer>;

enum class KeyKind { Private, Public };

Owned<EVP_PKEY> ReadKey(const ByteArray& der, KeyKind kind) {
    if (der.Size() <= 0) return nullptr;
    Owned<BIO> bio(BIO_new_mem_buf(der.Data(), der.Size()));
    if (!bio) return nullptr;
    return Owned<EVP_PKEY>(kind == KeyKind::Private ? d2i_PrivateKey_bio(bio.get(), nullptr)
                                                    : d2i_PUBKEY_bio(bio.get(), nullptr));
}

// Feeds the file from its start to `update` in 1024-byte pieces; false at the first failed update
// or when the reads stop before the file's end.
template <class Update>
bool FeedFile(File& file, Update update) {
    file.SeekStart();
    uint8_t buffer[kChunk];
    int64_t total = 0;
    for (int32_t got; (got = file.Read(buffer, kChunk)) > 0; total += got)
        if (!update(buffer, static_cast<size_t>(got))) return false;
    return total == file.Size();
}

ByteArray FromPemText(const String& text, const char* begin, const char* end) {
    int32_t open = text.IndexOf(String::FromAscii(begin), 0);
    if (open < 0) return ByteArray();
    int32_t bodyStart = open + static_cast<int32_t>(std::char_traits<char>::length(begin));
    int32_t close = text.IndexOf(String::FromAscii(end), bodyStart);
    if (close < 0) return ByteArray();
    return ByteArray::FromBase64(text.Mid(bodyStart, close - bodyStart), false);
}

String ToPem(const ByteArray& der, const char* begin, const char* end) {
    if (der.Size() == 0) return String();
    return String::FromAscii(begin) + "\r\n" + der.ToBase64(1) + "\r\n" + String::FromAscii(end) + "\r\n";
}

ByteArray ReadPemFile(const String& path, const char* begin, const char* end) {
    ByteArray content = File::ReadAll(path);
    if (content.Size() == 0) return ByteArray();
    return FromPemText(String::FromUtf8(reinterpret_cast<const char*>(content.Data()), content.Size()), begin, end);
}

}  // namespace

ByteArray SignFile(const String& path, const ByteArray& privateKeyDer) {
    File file(path, File::kRead);
    if (file.IsNull()) return ByteArray();
    Owned<EVP_PKEY> key = ReadKey(privateKeyDer, KeyKind::Private);
    if (!key) return ByteArray();
    Owned<EVP_MD> md5(EVP_MD_fetch(nullptr, "MD5", nullptr));
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    if (!md5 || !context || EVP_DigestSignInit(context.get(), nullptr, md5.get(), nullptr, key.get()) != 1)
        return ByteArray();
    if (!FeedFile(file, [&](const uint8_t* bytes, size_t n) {
            return EVP_DigestSignUpdate(context.get(), bytes, n) == 1;
        }))
        return ByteArray();
    size_t length = 0;
    if (EVP_DigestSignFinal(context.get(), nullptr, &length) != 1 || length == 0 || length > kMaxSignature)
        return ByteArray();
    uint8_t signature[kMaxSignature];
    if (EVP_DigestSignFinal(context.get(), signature, &length) != 1) return ByteArray();
    return ByteArray(signature, static_cast<int32_t>(length));
}

bool VerifyFile(const String& path, const ByteArray& signature, const ByteArray& publicKeyDer) {
    if (signature.Size() == 0) return false;
    File file(path, File::kRead);
    if (file.IsNull()) return false;
    Owned<EVP_PKEY> key = ReadKey(publicKeyDer, KeyKind::Public);
    if (!key) return false;
    Owned<EVP_MD> md5(EVP_MD_fetch(nullptr, "MD5", nullptr));
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    if (!md5 || !context || EVP_DigestVerifyInit(context.get(), nullptr, md5.get(), nullptr, key.get()) != 1)
        return false;
    if (!FeedFile(file, [&](const uint8_t* bytes, size_t n) {
            return EVP_DigestVerifyUpdate(context.get(), bytes, n) == 1;
        }))
        return false;
    return EVP_DigestVerifyFinal(context.get(), signature.Data(), static_cast<size_t>(signature.Size())) == 1;
}

ByteArray SignBytesSha256(const ByteArray& bytes, const ByteArray& privateKeyDer) {
    Owned<EVP_PKEY> key = ReadKey(privateKeyDer, KeyKind::Private);
    if (!key) return ByteArray();
    Owned<EVP_MD> sha256(EVP_MD_fetch(nullptr, "SHA256", nullptr));
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    if (!sha256 || !context || EVP_DigestSignInit(context.get(), nullptr, sha256.get(), nullptr, key.get()) != 1)
        return ByteArray();
    const size_t count = static_cast<size_t>(bytes.Size());
    size_t length = 0;
    if (EVP_DigestSign(context.get(), nullptr, &length, bytes.Data(), count) != 1 || length == 0 ||
        length > kMaxSignature)
        return ByteArray();
    uint8_t signature[kMaxSignature];
    if (EVP_DigestSign(context.get(), signature, &length, bytes.Data(), count) != 1) return ByteArray();
    return ByteArray(signature, static_cast<int32_t>(length));
}

bool VerifyBytesSha256(const ByteArray& bytes, const ByteArray& signature, const ByteArray& publicKeyDer) {
    if (signature.Size() == 0) return false;
    Owned<EVP_PKEY> key = ReadKey(publicKeyDer, KeyKind::Public);
    if (!key) return false;
    Owned<EVP_MD> sha256(EVP_MD_fetch(nullptr, "SHA256", nullptr));
    Owned<EVP_MD_CTX> context(EVP_MD_CTX_new());
    if (!sha256 || !context || EVP_DigestVerifyInit(context.get(), nullptr, sha256.get(), nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), signature.Data(), static_cast<size_t>(signature.Size()), bytes.Data(),
                            static_cast<size_t>(bytes.Size())) == 1;
}

ByteArray ReadPublicKeyPem(const String& path) { return ReadPemFile(path, kPublicBegin, kPublicEnd); }
ByteArray ReadPrivateKeyPem(const String& path) { return ReadPemFile(path, kPrivateBegin, kPrivateEnd); }
ByteArray PublicKeyFromPemText(const String& text) { return FromPemText(text, kPublicBegin, kPublicEnd); }
ByteArray PrivateKeyFromPemText(const String& text) { return FromPemText(text, kPrivateBegin, kPrivateEnd); }
String PublicKeyToPem(const ByteArray& der) { return ToPem(der, kPublicBegin, kPublicEnd); }
String PrivateKeyToPem(const ByteArray& der) { return ToPem(der, kPrivateBegin, kPrivateEnd); }
String CertificateToPem(const ByteArray& der) { return ToPem(der, kCertificateBegin, kCertificateEnd); }

}  // namespace Sxi::Crypto
