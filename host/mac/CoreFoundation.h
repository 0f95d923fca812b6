#pragma once
// CoreFoundation of the Mac stand-in, all of it.
#include "host/mac/types.h"

#include "host/mac/CFArray.h"
#include "host/mac/CFBase.h"
#include "host/mac/CFData.h"
#include "host/mac/CFDate.h"
#include "host/mac/CFDateFormatter.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFNumber.h"
#include "host/mac/CFPropertyList.h"
#include "host/mac/CFRunLoop.h"
#include "host/mac/CFString.h"
#include "host/mac/CFTimeZone.h"
#include "host/mac/CFURL.h"
