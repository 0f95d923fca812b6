#pragma once
// Certificates made by OpenSSL's command-line tool for the tests that need real ones (an
// independent reference for the code that reads, stores or hands them on).
#include <string>

#include "tests/support/Command.h"

namespace testsupport {

struct Certificate {
    std::string pem;  // as OpenSSL writes it (LF line ends)
    std::string der;
};

// A self-signed EC certificate with that common name, valid for two days; empty parts when
// OpenSSL failed.
inline Certificate MakeSelfSignedCertificate(const std::string& commonName) {
    TempFile key("", ".pem");
    const std::string pem = RunCommand("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes "
                                       "-days 2 -subj '/CN=" + commonName + "' -keyout '" + key.Path() + "' 2>/dev/null");
    TempFile pemFile(pem, ".pem");
    return {pem, RunCommand("openssl x509 -in '" + pemFile.Path() + "' -outform DER 2>/dev/null")};
}

}  // namespace testsupport
