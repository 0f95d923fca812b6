#pragma once
// Message digests of the library: its own SHA-1, HMAC-SHA1 (RFC 2104) and PBKDF2 with HMAC-SHA1
// (RFC 2898), and MD5 and SHA-256 through OpenSSL. SHA-1 results come as five 32-bit words whose
// memory bytes are the 20 digest bytes in their published order; MD5 and SHA-256 results as
// ByteArrays of 16 and 32 bytes.
#include <cstddef>
#include <cstdint>

#include "sxi/core/ByteArray.h"

struct evp_md_st;
struct evp_md_ctx_st;

namespace Sxi {

class String;

namespace Crypto {

constexpr int kSha1DigestSize = 20;
constexpr int kMd5DigestSize = 16;
constexpr int kSha256DigestSize = 32;

// SHA-1 of `length` bytes. These forms cannot fail; they trust their pointers.
void Sha1(const void* bytes, size_t length, uint32_t digest[5]);
void Sha1(const ByteArray& bytes, uint32_t digest[5]);

// HMAC-SHA1 of the data under the key (a key longer than 64 bytes is hashed first).
void HmacSha1(const void* data, size_t dataLength, const void* key, size_t keyLength, uint32_t digest[5]);
void HmacSha1(const ByteArray& data, const ByteArray& key, uint32_t digest[5]);

// PBKDF2 with HMAC-SHA1: `keyLength` bytes derived from the password and salt. Empty when the
// password pointer or the salt pointer is null, the password length is negative, the salt length
// or the key length is outside 1..1048576, or iterations < 1. The ByteArray form therefore
// refuses an empty password or salt.
constexpr int32_t kDeriveKeyMaxLength = 0x100000;
ByteArray DeriveKey(const void* password, int32_t passwordLength, const void* salt, int32_t saltLength,
                    int32_t iterations, int32_t keyLength);
ByteArray DeriveKey(const ByteArray& password, const ByteArray& salt, int32_t iterations, int32_t keyLength);

// A digest of OpenSSL's, fed in pieces: Md5 and Sha256 below. Not copyable.
class OpenSslDigest {
public:
    ~OpenSslDigest();
    OpenSslDigest(const OpenSslDigest&) = delete;
    OpenSslDigest& operator=(const OpenSslDigest&) = delete;

    // False once finished, when OpenSSL could not provide the digest, for a negative length or a
    // null pointer with a positive length; otherwise whether OpenSSL took the bytes.
    bool Update(const void* bytes, int32_t length);
    // The digest bytes (empty when the digest could not be made). The first call finishes the
    // object; every call answers the same digest.
    ByteArray Final();

protected:
    // The digest by OpenSSL's name ("MD5", "SHA256") and its size in bytes.
    OpenSslDigest(const char* name, int size);

private:
    int size_;
    bool initialised_ = false;
    bool finished_ = false;
    ByteArray digest_;
    evp_md_st* md_ = nullptr;
    evp_md_ctx_st* context_ = nullptr;
};

class Md5 : public OpenSslDigest {
public:
    Md5() : OpenSslDigest("MD5", kMd5DigestSize) {}
};

class Sha256 : public OpenSslDigest {
public:
    Sha256() : OpenSslDigest("SHA256", kSha256DigestSize) {}
};

// MD5 of a file's bytes; empty when the file cannot be opened or read whole, or a step fails.
ByteArray Md5OfFile(const String& path);
// MD5 of the bytes (of no bytes for an empty ByteArray); empty on failure.
ByteArray Md5OfBytes(const ByteArray& bytes);
// SHA-256 of the bytes, and of `length` bytes at a pointer; empty on failure.
ByteArray Sha256OfBytes(const ByteArray& bytes);
ByteArray Sha256OfBytes(const void* bytes, int32_t length);

}  // namespace Crypto
}  // namespace Sxi
