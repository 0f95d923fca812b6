#include "host/mac/NSException.h"

const NSString* const NSInternalInconsistencyException = CFSTR("NSInternalInconsistencyException");

NSException::NSException(const NSString* name, const NSString* reason)
    : name_(name ? static_cast<const NSString*>(name->retain()) : nullptr),
      reason_(reason ? static_cast<const NSString*>(reason->retain()) : nullptr) {}

NSException::~NSException() {
    if (name_) name_->release();
    if (reason_) reason_->release();
}

NSException* NSException::exceptionWithName(const NSString* name, const NSString* reason) {
    return static_cast<NSException*>((new NSException(name, reason))->autorelease());
}

void NSException::raise() { throw static_cast<NSException*>(retain()); }
