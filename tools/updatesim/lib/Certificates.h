#pragma once
// TLS identities of the update service simulator, made with OpenSSL at run time: an authority (a
// self-signed root) and server certificates it issues for an IP address (subject alternative
// name), all as PEM text. The development authority kept in tools/updatesim/keys is the one the
// shipped scenarios trust; a fresh authority stands for one the computer does not know.
#include <string>

namespace updatesim {

struct Identity {
    std::string certificatePem;
    std::string keyPem;  // unencrypted PKCS #8

    bool IsEmpty() const { return certificatePem.empty() || keyPem.empty(); }
};

// A new root authority (EC P-256, valid from yesterday for ten years); empty on failure.
Identity MakeAuthority(const std::string& commonName);
// A server certificate for the address, issued by the authority (valid from yesterday for a
// year); empty when the authority cannot be read or OpenSSL fails.
Identity IssueServerCertificate(const Identity& authority, const std::string& ipAddress);

// The folder of the development keys, and what is kept there (empty when a file is missing).
std::string DevelopmentKeysFolder();
Identity DevelopmentAuthority();
// The RSA private key (PKCS #1 PEM) the simulator signs archives with, and its public half.
std::string DevelopmentSigningKeyPem();
std::string DevelopmentSigningPublicKeyPem();

// A whole text file, or empty.
std::string ReadTextFile(const std::string& path);

}  // namespace updatesim
