#pragma once
// NSFileManager's removal of files and folder trees.
// Kept from the platform: removeFileAtPath:handler: removes a file, a link (not what it points at)
// or a folder with everything in it, as the calling process may; NO when anything could not be
// removed (what was removed before stays removed) or when nothing is there.
// Failure switch "removeFileAtPath": NO without removing anything.
#include "host/mac/types.h"

#include "host/mac/CFString.h"

class NSFileManager : public NSObject {
public:
    static NSFileManager* defaultManager();
    BOOL removeFileAtPath(const NSString* path, id handler);

private:
    NSFileManager() { MakeConstant(); }
};
