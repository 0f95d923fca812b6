/*
 * Builds autoreleased errors and their printable description. Report fills an optional error
 * out-parameter and answers NO in a single step.
 */
#include "host/mac/NSError.h"

NSError* NSError::errorWithDomain(const std::string& domain, NSInteger code, const std::string& description) {
    NSError* error = new NSError(domain, code, description);
    error->autorelease();
    return error;
}

const NSString* NSError::description() const {
    // For domain D, code 3 and description x this gives: Error Domain=D Code=3 "x".
    std::string text = "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + description_ + "\"";
    const NSString* made = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
    made->autorelease();
    return made;
}

BOOL NSError::Report(NSError** error, const std::string& domain, NSInteger code, const std::string& description) {
    if (error) *error = errorWithDomain(domain, code, description);
    return NO;
}
