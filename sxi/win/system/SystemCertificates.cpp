// The trusted roots from the system's "ROOT" certificate store.
#include "sxi/core/SystemCertificates.h"

#include "host/win/certstore.h"
#include "sxi/core/ByteBuilder.h"
#include "sxi/core/FileSignature.h"
#include "sxi/core/String.h"
#include "sxi/core/Trace.h"

namespace Sxi::Crypto {

ByteArray TrustedRootCertificatesPem() {
    HCERTSTORE store = CertOpenSystemStoreW(0, u"ROOT");
    if (!store) {
        Trace(0, "TrustedRootCertificatesPem - CertOpenSystemStore(ROOT) failed! ::GetLastError() == %1",
              String::Hex(GetLastError(), 8));
        return ByteArray();
    }
    ByteBuilder bundle;
    int count = 0;
    PCCERT_CONTEXT context = nullptr;
    while ((context = CertEnumCertificatesInStore(store, context)) != nullptr) {
        if (context->dwCertEncodingType != X509_ASN_ENCODING) continue;
        ByteArray der(context->pbCertEncoded, static_cast<int32_t>(context->cbCertEncoded));
        bundle.Insert(CertificateToPem(der).ToUtf8(EncodeFlag::NoTerminator), bundle.Length());
        ++count;
    }
    const DWORD ended = GetLastError();
    CertCloseStore(store, 0);
    // A walk cut short would leave out authorities the user trusts: report it rather than a part.
    if (ended != CRYPT_E_NOT_FOUND) {
        Trace(0, "TrustedRootCertificatesPem - CertEnumCertificatesInStore failed! ::GetLastError() == %1",
              String::Hex(ended, 8));
        return ByteArray();
    }
    if (count == 0) Trace(1, "TrustedRootCertificatesPem - the system trusts no root certificate.");
    return bundle.ToByteArray();
}

}  // namespace Sxi::Crypto
