/*
 * Answers a shared manager and removes a path tree on hostmac's disk, acting with the calling
 * process's effective identity and working directory.
 */
#include "host/mac/NSFileManager.h"

#include "host/mac/world.h"

NSFileManager* NSFileManager::defaultManager() {
    static NSFileManager* manager = new NSFileManager;
    return manager;
}

BOOL NSFileManager::removeFileAtPath(const NSString* path, id) {
    if (hostmac::InjectedStatus("removeFileAtPath") || !path) return NO;
    sim::MacProcessFacts facts = hostmac::Facts();
    return hostmac::Disk().RemoveTree(hostmac::Utf8(path), facts.Effective(), facts.cwd) == 0 ? YES : NO;
}
