#pragma once
// CWChannel (CoreWLAN 2): a channel's number and band (1: 2.4 GHz, 2: 5 GHz).
#include "host/mac/types.h"

#include "host/mac/NSObject.h"
#include "host/mac/ObjcClasses.h"

class CWChannel : public NSObject {
public:
    static CWChannel* Make(int number);  // autoreleased
    NSInteger channelNumber() const { return number_; }
    NSInteger channelBand() const { return band_; }
    static const objc_class kClass;

private:
    explicit CWChannel(int number);
    NSInteger number_;
    NSInteger band_;
};
