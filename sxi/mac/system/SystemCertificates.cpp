// The trusted roots of the Mac: the system's anchor certificates from the Security framework.
#include "sxi/core/SystemCertificates.h"

#include "host/mac/Security.h"
#include "sxi/core/ByteBuilder.h"
#include "sxi/core/FileSignature.h"
#include "sxi/core/String.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/CFHolder.h"

namespace Sxi::Crypto {

ByteArray TrustedRootCertificatesPem() {
    CFArrayRef copied = nullptr;
    const OSStatus status = SecTrustCopyAnchorCertificates(&copied);
    if (status != noErr || !copied) {
        Trace(0, "TrustedRootCertificatesPem - SecTrustCopyAnchorCertificates failed! OSStatus == %1", status);
        return ByteArray();
    }
    const MacOsX::CFHolder anchors = MacOsX::CFHolder::Adopt(copied);
    ByteBuilder bundle;
    int count = 0;
    for (CFIndex i = 0; i < CFArrayGetCount(copied); ++i) {
        CFTypeRef value = CFArrayGetValueAtIndex(copied, i);
        if (!value || CFGetTypeID(value) != SecCertificateGetTypeID()) continue;
        const MacOsX::CFHolder der = MacOsX::CFHolder::Adopt(SecCertificateCopyData(static_cast<SecCertificateRef>(value)));
        // A certificate left out would leave out an authority the user trusts: all or nothing.
        if (der.IsNull()) {
            Trace(0, "TrustedRootCertificatesPem - SecCertificateCopyData failed for anchor %1!", static_cast<int32_t>(i));
            return ByteArray();
        }
        bundle.Insert(CertificateToPem(MacOsX::FromCFData(der.As<CFDataRef>())).ToUtf8(EncodeFlag::NoTerminator),
                      bundle.Length());
        ++count;
    }
    if (count == 0) Trace(1, "TrustedRootCertificatesPem - the system trusts no root certificate.");
    return bundle.ToByteArray();
}

}  // namespace Sxi::Crypto
