#pragma once
// The Mac update archive's content: the application bundle "Setup.app" (Contents/Info.plist with
// the offered version, MacOS/Setup, the Daemon files and the Resources), either made up here or
// read from a folder that holds a real bundle's content.
#include <string>
#include <vector>

#include "tools/updatesim/lib/ArchiveZip.h"

namespace updatesim {

struct MacBundleOptions {
    // The version the bundle's Info.plist states ("2.0.0.7": short version "2.0", bundle version "0.7").
    std::string version = "2.0.0.7";
    // A host folder with the bundle's content ("Contents/..."); empty: the made-up bundle.
    std::string folder;
    // Made-up bundle: the model in Resources/model.txt and the language folders.
    std::string modelName = "CVR1900";
    std::vector<uint32_t> locales{1033, 1031};
    // Leaves out Contents/MacOS/Setup.
    bool withoutExecutable = false;
};

// Every entry below "Setup.app/", files only, in a fixed order (the Info.plist first). A folder's
// symbolic links, and what lies below a linked folder, are left out: the bundle holds none. The
// folder's own Info.plist is kept with its version keys set; empty when the folder cannot be read.
std::vector<ArchiveEntry> MacBundleEntries(const MacBundleOptions& options);

// An Info.plist's text with CFBundleShortVersionString and CFBundleVersion set to the version's
// two halves (added before the dictionary's end when missing).
std::string InfoPlistWithVersion(const std::string& plist, const std::string& version);

}  // namespace updatesim
