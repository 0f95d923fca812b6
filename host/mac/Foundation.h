#pragma once
// The Foundation classes of the Mac stand-in (their CoreFoundation halves come with them).
#include "host/mac/types.h"

#include "host/mac/CoreFoundation.h"
#include "host/mac/NSBundle.h"
#include "host/mac/NSFileManager.h"
#include "host/mac/NSObject.h"
#include "host/mac/NSWorkspace.h"
