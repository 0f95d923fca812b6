#pragma once
// NSException: a named exception with a reason; raising one throws it as a C++ exception of type
// NSException* (the object stays alive until the catcher releases it).
// Kept from the platform: exceptionWithName:reason:userInfo: (autoreleased; the user info is not
// kept), name, reason, raise, and the name NSInternalInconsistencyException that assertions raise.
// Not kept: call stack symbols, uncaught-exception handlers.
#include "host/mac/types.h"

#include "host/mac/CFString.h"

class NSException : public NSObject {
public:
    static NSException* exceptionWithName(const NSString* name, const NSString* reason);
    // Throws the exception (one reference for the catcher).
    [[noreturn]] void raise();
    const NSString* name() const { return name_; }
    const NSString* reason() const { return reason_; }

private:
    NSException(const NSString* name, const NSString* reason);
    ~NSException() override;
    const NSString* name_;
    const NSString* reason_;
};

extern const NSString* const NSInternalInconsistencyException;
