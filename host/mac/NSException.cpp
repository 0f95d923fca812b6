/*
 * Holds an exception's name, reason and user info, each retained when given, and throws the
 * exception as a C++ pointer. raise records up to 128 return addresses with backtrace before
 * throwing. The two call-stack accessors turn that record into autoreleased arrays, one of numbers
 * and one of numbered symbol lines.
 */
#include "host/mac/NSException.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>

#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFNumber.h"

const NSString* const NSInternalInconsistencyException = CFSTR("NSInternalInconsistencyException");

NSException::NSException(const NSString* name, const NSString* reason, const NSDictionary* userInfo)
    : name_(name ? static_cast<const NSString*>(name->retain()) : nullptr),
      reason_(reason ? static_cast<const NSString*>(reason->retain()) : nullptr),
      userInfo_(userInfo ? static_cast<const NSDictionary*>(userInfo->retain()) : nullptr) {}

NSException::~NSException() {
    if (name_) name_->release();
    if (reason_) reason_->release();
    if (userInfo_) userInfo_->release();
}

NSException* NSException::exceptionWithName(const NSString* name, const NSString* reason, const NSDictionary* userInfo) {
    return static_cast<NSException*>((new NSException(name, reason, userInfo))->autorelease());
}

void NSException::raise() {
    void* frames[128];
    int count = backtrace(frames, 128);
    stack_.assign(frames, frames + count);
    // The extra retain gives the catcher its own reference, separate from the autoreleased one
    // that exceptionWithName hands out.
    throw static_cast<NSException*>(retain());
}

NSArray* NSException::callStackReturnAddresses() const {
    NSMutableArray* addresses = NSMutableArray::array();
    for (void* frame : stack_)
        addresses->addObject(NSNumber::numberWithLongLong(static_cast<long long>(reinterpret_cast<uintptr_t>(frame))));
    return addresses;
}

NSArray* NSException::callStackSymbols() const {
    NSMutableArray* symbols = NSMutableArray::array();
    // Before raise the record is empty, so backtrace_symbols is never called with zero frames.
    if (stack_.empty()) return symbols;
    char** names = backtrace_symbols(stack_.data(), static_cast<int>(stack_.size()));
    for (size_t i = 0; i < stack_.size(); ++i) {
        char line[1024];
        // Each line is the frame index, left-aligned in four columns, then the symbol, or ? when
        // backtrace_symbols failed; longer lines are cut at 1023 bytes.
        std::snprintf(line, sizeof line, "%-4zu %s", i, names ? names[i] : "?");
        symbols->addObject(NSString::stringWithUTF8String(line));
    }
    // backtrace_symbols returns one block holding all the strings, freed once here; freeing null
    // does nothing.
    std::free(names);
    return symbols;
}
