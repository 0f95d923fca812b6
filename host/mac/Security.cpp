/*
 * Wraps DER bytes in SecCertificateObject values and builds Core Foundation results from them. The
 * anchor call makes one new certificate per trusted root of the current machine, hands the batch
 * to CFArrayCreate, then drops its own references so the array alone holds them. Copying a
 * certificate's data makes a fresh CFData on each call.
 */
#include "host/mac/Security.h"

#include <vector>

#include "host/mac/world.h"
#include "host/sim/TrustedRoots.h"

namespace {
constexpr CFTypeID kTypeCertificate = 60;
}  // namespace

bool SecCertificateObject::isEqual(const NSObject* other) const {
    auto* certificate = dynamic_cast<const SecCertificateObject*>(other);
    // The cast fails for any other object type, so only two certificates whose stored bytes match
    // exactly compare equal.
    return certificate && certificate->der_ == der_;
}

CFTypeID SecCertificateObject::TypeId() const { return kTypeCertificate; }

CFTypeID SecCertificateGetTypeID() { return kTypeCertificate; }

OSStatus SecTrustCopyAnchorCertificates(CFArrayRef* anchors) {
    if (!anchors) return paramErr;
    *anchors = nullptr;
    // The out pointer is cleared before the switch is consulted, so an armed switch returns its
    // status with a null array.
    if (auto status = hostmac::InjectedStatus("SecTrustCopyAnchorCertificates")) return *status;
    std::vector<const void*> certificates;
    for (std::string& der : hostmac::CurrentMachine().State<sim::TrustedRoots>().Certificates())
        certificates.push_back(SecCertificateObject::Make(std::move(der)));
    *anchors = CFArrayCreate(kCFAllocatorDefault, certificates.data(), static_cast<CFIndex>(certificates.size()),
                             &kCFTypeArrayCallBacks);
    for (const void* certificate : certificates) CFRelease(certificate);  // the array holds them now
    // The certificates were already released above, so a failed array creation reports
    // errSecAllocate without leaking them.
    return *anchors ? noErr : errSecAllocate;
}

CFDataRef SecCertificateCopyData(SecCertificateRef certificate) {
    if (!certificate) hostmac::Crash("SecCertificateCopyData(NULL)");
    // An armed switch here yields only NULL; its status is not reported.
    if (hostmac::InjectedStatus("SecCertificateCopyData")) return nullptr;
    const std::string& der = certificate->Der();
    return CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(der.data()), static_cast<CFIndex>(der.size()));
}
