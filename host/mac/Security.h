#pragma once
// The Security framework's certificates and the system's trust anchors.
// Kept from the platform: SecTrustCopyAnchorCertificates answers noErr and a new array (one
// reference, the caller releases it) of the system's anchor certificates, each a SecCertificateRef
// the array retains; SecCertificateCopyData answers a certificate's DER bytes as a new CFData.
// The anchors are the machine's trusted roots (host/sim/TrustedRoots.h), in the order they were
// added.
// Not kept: the user's and the administrator's trust settings, certificate parsing (the bytes are
// kept as they were added).
// Failure switches: "SecTrustCopyAnchorCertificates" (its status, no array) and
// "SecCertificateCopyData" (NULL).
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFArray.h"
#include "host/mac/CFData.h"

class SecCertificateObject : public NSObject {
public:
    bool isEqual(const NSObject* other) const override;
    CFTypeID TypeId() const override;

    const std::string& Der() const { return der_; }
    static SecCertificateObject* Make(std::string der) { return new SecCertificateObject(std::move(der)); }

private:
    explicit SecCertificateObject(std::string der) : der_(std::move(der)) {}
    std::string der_;
};

using SecCertificateRef = const SecCertificateObject*;

// A failing Security call that has no code of its own.
constexpr OSStatus errSecInternalComponent = -2070;
// Memory for the answer could not be had.
constexpr OSStatus errSecAllocate = -108;

OSStatus SecTrustCopyAnchorCertificates(CFArrayRef* anchors);
CFDataRef SecCertificateCopyData(SecCertificateRef certificate);
CFTypeID SecCertificateGetTypeID();
