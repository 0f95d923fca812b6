#pragma once
// NSException: a named exception with a reason; raising one throws it as a C++ exception of type
// NSException* (the object stays alive until the catcher releases it).
// Kept from the platform: exceptionWithName:reason:userInfo: (autoreleased; the user info retained),
// name, reason, userInfo, raise, and the name NSInternalInconsistencyException that assertions
// raise; raise records the call stack: callStackReturnAddresses (numbers) and callStackSymbols
// (texts, one per frame) answer it, empty arrays before the exception was raised.
// Not kept: uncaught-exception handlers.
#include "host/mac/types.h"

#include "host/mac/CFString.h"

#include <vector>

class NSArray;
class NSDictionary;

class NSException : public NSObject {
public:
    static NSException* exceptionWithName(const NSString* name, const NSString* reason, const NSDictionary* userInfo = nullptr);
    // Throws the exception (one reference for the catcher).
    [[noreturn]] void raise();
    const NSString* name() const { return name_; }
    const NSString* reason() const { return reason_; }
    const NSDictionary* userInfo() const { return userInfo_; }
    // Autoreleased.
    NSArray* callStackReturnAddresses() const;
    NSArray* callStackSymbols() const;

private:
    NSException(const NSString* name, const NSString* reason, const NSDictionary* userInfo);
    ~NSException() override;
    const NSString* name_;
    const NSString* reason_;
    const NSDictionary* userInfo_;
    std::vector<void*> stack_;
};

extern const NSString* const NSInternalInconsistencyException;
