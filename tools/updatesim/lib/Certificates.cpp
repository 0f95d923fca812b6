/*
 * Creates X.509 identities with OpenSSL and loads the development key files. NewCertificate builds
 * the part that every certificate shares: a random positive serial, version 3, validity starting a
 * day back, and the subject. MakeAuthority self-signs such a certificate with CA extensions, while
 * IssueServerCertificate reads an authority back from its PEM text and signs a leaf that carries
 * the address as an IP alternative name. Results leave as PEM strings, and a failed step gives an
 * empty Identity. OpenSSL objects are held in unique_ptr aliases, so every early return frees
 * them.
 */
#include "tools/updatesim/lib/Certificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fstream>
#include <memory>
#include <sstream>

namespace updatesim {

namespace {

// One deleter serves three OpenSSL types; overload resolution picks the matching free function for
// each alias.
struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
    void operator()(X509* certificate) const { X509_free(certificate); }
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Certificate = std::unique_ptr<X509, Free>;
using Bio = std::unique_ptr<BIO, Free>;

// Null when key generation fails; every caller tests the key before use.
Key NewEcKey() { return Key(EVP_EC_gen("P-256")); }

// BIO_get_mem_data points into the BIO's own buffer, so the bytes are copied out before the Bio
// frees it.
std::string Drain(BIO* bio) {
    char* data = nullptr;
    long size = BIO_get_mem_data(bio, &data);
    return size > 0 ? std::string(data, static_cast<size_t>(size)) : std::string();
}

std::string KeyPem(EVP_PKEY* key) {
    Bio bio(BIO_new(BIO_s_mem()));
    // The null cipher writes the key unencrypted, and the other null arguments supply no password.
    if (!bio || !PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)) return {};
    return Drain(bio.get());
}

std::string CertificatePem(X509* certificate) {
    Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || !PEM_write_bio_X509(bio.get(), certificate)) return {};
    return Drain(bio.get());
}

// The context names the issuer and the subject, so a value such as "hash" for the subject key
// identifier is computed from the certificate's key. X509_add_ext keeps its own copy, so the built
// extension is freed either way.
bool AddExtension(X509* certificate, X509* issuer, int id, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    if (!extension) return false;
    bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return added;
}

// A certificate for the key with a random serial and the given validity, subject CN set.
Certificate NewCertificate(EVP_PKEY* key, const std::string& commonName, long days) {
    Certificate certificate(X509_new());
    if (!certificate) return nullptr;
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    serial[0] &= 0x7F;  // a positive number
    BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
    bool ok = number && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(certificate.get())) != nullptr;
    BN_free(number);
    // The value 2 means X.509 version 3, which extensions require.
    ok = ok && X509_set_version(certificate.get(), 2) == 1;
    // Starting a day back means a verifier whose clock runs less than a day behind still sees the
    // certificate as valid.
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -24L * 3600) != nullptr;
    // days is long: 3650 days gives 315,360,000 seconds, which fits.
    ok = ok && X509_gmtime_adj(X509_getm_notAfter(certificate.get()), days * 24 * 3600) != nullptr;
    ok = ok && X509_set_pubkey(certificate.get(), key) == 1;
    X509_NAME* name = X509_get_subject_name(certificate.get());
    ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>("Corvane Update Simulator"), -1, -1, 0);
    ok = ok && X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                          reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    // On failure the partly built certificate is freed when the unique_ptr is destroyed.
    return ok ? std::move(certificate) : nullptr;
}

Identity Finish(X509* certificate, EVP_PKEY* key) { return {CertificatePem(certificate), KeyPem(key)}; }

}  // namespace

Identity MakeAuthority(const std::string& commonName) {
    Key key = NewEcKey();
    if (!key) return {};
    Certificate certificate = NewCertificate(key.get(), commonName, 3650);
    if (!certificate) return {};
    // The issuer name equals the subject and the key signs its own certificate, which makes it
    // self-signed; that is why it is passed as both issuer and subject to AddExtension.
    X509* self = certificate.get();
    bool ok = X509_set_issuer_name(self, X509_get_subject_name(self)) == 1 &&
              AddExtension(self, self, NID_basic_constraints, "critical,CA:TRUE") &&
              AddExtension(self, self, NID_key_usage, "critical,keyCertSign,cRLSign") &&
              AddExtension(self, self, NID_subject_key_identifier, "hash") &&
              X509_sign(self, key.get(), EVP_sha256()) > 0;
    // Finish can still return one empty half if PEM writing fails, and IsEmpty catches that.
    return ok ? Finish(self, key.get()) : Identity{};
}

Identity IssueServerCertificate(const Identity& authority, const std::string& ipAddress) {
    // BIO_new_mem_buf reads the string in place, so authority must outlive these BIOs, which it
    // does here.
    Bio certificateBio(BIO_new_mem_buf(authority.certificatePem.data(), static_cast<int>(authority.certificatePem.size())));
    Bio keyBio(BIO_new_mem_buf(authority.keyPem.data(), static_cast<int>(authority.keyPem.size())));
    if (!certificateBio || !keyBio) return {};
    Certificate issuer(PEM_read_bio_X509(certificateBio.get(), nullptr, nullptr, nullptr));
    Key issuerKey(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr));
    Key key = NewEcKey();
    // An empty or unreadable authority makes the PEM reads return null, so the result is an empty
    // Identity.
    if (!issuer || !issuerKey || !key) return {};
    // The address also becomes the subject's CN, valid for 365 days.
    Certificate certificate = NewCertificate(key.get(), ipAddress, 365);
    if (!certificate) return {};
    X509* leaf = certificate.get();
    const std::string alternativeName = "IP:" + ipAddress;
    // The issuer name is the authority's subject, and the leaf is signed with the authority's key,
    // not with its own new key.
    bool ok = X509_set_issuer_name(leaf, X509_get_subject_name(issuer.get())) == 1 &&
              AddExtension(leaf, issuer.get(), NID_basic_constraints, "critical,CA:FALSE") &&
              AddExtension(leaf, issuer.get(), NID_key_usage, "critical,digitalSignature") &&
              AddExtension(leaf, issuer.get(), NID_ext_key_usage, "serverAuth") &&
              AddExtension(leaf, issuer.get(), NID_subject_alt_name, alternativeName.c_str()) &&
              X509_sign(leaf, issuerKey.get(), EVP_sha256()) > 0;
    // The new leaf key is returned with the certificate; the authority's key stays with the
    // caller.
    return ok ? Finish(leaf, key.get()) : Identity{};
}

// Binary mode leaves the bytes unchanged, so archives and keys read intact; a missing file and an
// empty file both give an empty string.
std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The folder comes from the UPDATESIM_KEYS_DIR macro at compile time.
std::string DevelopmentKeysFolder() { return UPDATESIM_KEYS_DIR; }

// Either half is empty when its file is missing, so IsEmpty on the result tells whether the
// authority can be used.
Identity DevelopmentAuthority() {
    return {ReadTextFile(DevelopmentKeysFolder() + "/development-root-ca.pem"),
            ReadTextFile(DevelopmentKeysFolder() + "/development-root-ca-key.pem")};
}

std::string DevelopmentSigningKeyPem() { return ReadTextFile(DevelopmentKeysFolder() + "/update-signing-key.pem"); }

std::string DevelopmentSigningPublicKeyPem() {
    return ReadTextFile(DevelopmentKeysFolder() + "/update-signing-public.pem");
}

}  // namespace updatesim
