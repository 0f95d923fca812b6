// MD5 and SHA-256 through OpenSSL's digest interface.
#include <openssl/evp.h>

#include "sxi/core/Hash.h"

namespace Sxi::Crypto {

OpenSslDigest::OpenSslDigest(const char* name, int size) : size_(size) {
    // The digest is fetched by name from the default provider; nothing global is set up or torn
    // down here, so digest objects on several threads do not disturb each other or other OpenSSL
    // users.
    md_ = EVP_MD_fetch(nullptr, name, nullptr);
    context_ = EVP_MD_CTX_new();
    initialised_ = md_ != nullptr && context_ != nullptr && EVP_DigestInit_ex(context_, md_, nullptr) == 1;
    if (!initialised_) {
        EVP_MD_CTX_free(context_);
        context_ = nullptr;
        EVP_MD_free(md_);
        md_ = nullptr;
    }
}

OpenSslDigest::~OpenSslDigest() {
    EVP_MD_CTX_free(context_);
    EVP_MD_free(md_);
}

bool OpenSslDigest::Update(const void* bytes, int32_t length) {
    if (finished_ || !initialised_ || length < 0 || (length > 0 && bytes == nullptr)) return false;
    if (length == 0) return true;
    return EVP_DigestUpdate(context_, bytes, static_cast<size_t>(length)) == 1;
}

ByteArray OpenSslDigest::Final() {
    if (!finished_) {
        finished_ = true;
        if (initialised_) {
            unsigned char digest[EVP_MAX_MD_SIZE];
            unsigned int size = 0;
            if (EVP_DigestFinal_ex(context_, digest, &size) == 1 && static_cast<int>(size) == size_)
                digest_ = ByteArray(digest, static_cast<int32_t>(size));
        }
    }
    return digest_;
}

ByteArray Md5OfBytes(const ByteArray& bytes) {
    Md5 md5;
    if (!md5.Update(bytes.Data(), bytes.Size())) return ByteArray();
    return md5.Final();
}

ByteArray Sha256OfBytes(const void* bytes, int32_t length) {
    Sha256 sha;
    if (!sha.Update(bytes, length)) return ByteArray();
    return sha.Final();
}

ByteArray Sha256OfBytes(const ByteArray& bytes) { return Sha256OfBytes(bytes.Data(), bytes.Size()); }

}  // namespace Sxi::Crypto
