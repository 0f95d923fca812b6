#pragma once
// Foundation's user functions: the short and the full name of the user the process runs as.
// Kept from the platform: both answer autoreleased strings; a user without a full name gives the
// empty string for NSFullUserName; a process whose user the directory does not know gets an
// empty short name.
#include "host/mac/types.h"

#include "host/mac/CFString.h"

NSString* NSUserName();
NSString* NSFullUserName();
