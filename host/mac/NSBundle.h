#pragma once
// NSBundle: an application bundle's folder, executable and information dictionary.
// Kept from the platform: bundleWithPath: gives nil unless the path is a folder; the executable is
// Contents/MacOS/ with the name from CFBundleExecutable of Contents/Info.plist, or the bundle's
// name without its extension, and nil when that file is missing; the information dictionary is
// Info.plist's (empty when there is none, or it cannot be read); paths keep the spelling given.
#include "host/mac/types.h"

#include <string>

#include "host/mac/CFDictionary.h"
#include "host/mac/CFString.h"

class NSBundle : public NSObject {
public:
    // Autoreleased, or nil.
    static NSBundle* bundleWithPath(const NSString* path);
    NSString* bundlePath() const;
    NSString* executablePath() const;
    NSDictionary* infoDictionary() const;

    ~NSBundle() override;

private:
    NSBundle(std::string path, NSDictionary* info) : path_(std::move(path)), info_(info) {}
    std::string path_;
    NSDictionary* info_;
};
