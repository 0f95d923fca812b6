#pragma once
// NSError: a domain, a code and a description; what a framework call hands back through its error
// out-parameter (autoreleased).
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFString.h"
#include "host/mac/NSObject.h"

class NSError : public NSObject {
public:
    // An autoreleased error.
    static NSError* errorWithDomain(const std::string& domain, NSInteger code, const std::string& description);

    NSInteger code() const { return code_; }
    // Autoreleased: "Error Domain=DOMAIN Code=CODE \"DESCRIPTION\"".
    const NSString* description() const;
    // Sets *error when error is not null; answers NO, for `return hostmac::Fail(error, ...)`.
    static BOOL Report(NSError** error, const std::string& domain, NSInteger code, const std::string& description);

private:
    NSError(std::string domain, NSInteger code, std::string description)
        : domain_(std::move(domain)), code_(code), description_(std::move(description)) {}
    std::string domain_;
    NSInteger code_;
    std::string description_;
};
