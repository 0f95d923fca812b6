#pragma once
// The CoreWLAN framework of the Mac stand-in (both generations' selectors on the same classes),
// loaded at run time from its framework path: its classes are found by name (NSClassFromString)
// only while it is loaded, and its key objects are exports of its library.
#include "host/mac/types.h"

#include "host/mac/CWChannel.h"
#include "host/mac/CWConfiguration.h"
#include "host/mac/CWInterface.h"
#include "host/mac/CWNetwork.h"
#include "host/mac/CWNetworkProfile.h"
#include "host/mac/NSError.h"
#include "host/mac/NSSet.h"
#include "host/mac/ObjcClasses.h"
