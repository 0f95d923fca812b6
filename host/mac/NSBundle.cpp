/*
 * Opens bundles on the simulated disk as seen by the calling process's effective identity.
 * bundleWithPath resolves the folder and reads Contents/Info.plist only when the caller may read
 * it. It keeps either that dictionary or an empty one. executablePath resolves its file again on
 * each call from the stored path and dictionary.
 */
#include "host/mac/NSBundle.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "host/mac/CFPropertyList.h"
#include "host/mac/world.h"
#include "host/sim/PropertyList.h"

namespace {

// A file's bytes when the calling process may read it.
std::optional<std::string> ReadAsCaller(const std::string& path) {
    // Returns the file's bytes only if the path exists, is a file and grants read access to the
    // effective identity. The bytes come from the matching host file, read whole.
    sim::MacProcessFacts facts = hostmac::Facts();
    sim::MacPath where = hostmac::Disk().Resolve(path, facts.Effective(), sim::Follow::Last, facts.cwd);
    if (!where.exists || !where.node.IsFile() || !sim::MacDisk::Allowed(where.node, facts.Effective(), sim::kMacRead))
        return std::nullopt;
    std::ifstream in(where.host, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The bundle owns one reference to its dictionary, taken either from the plist conversion or from
// the empty dictionary it creates.
NSBundle::~NSBundle() { info_->release(); }

NSBundle* NSBundle::bundleWithPath(const NSString* pathString) {
    if (!pathString) return nullptr;
    std::string path = hostmac::Utf8(pathString);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    sim::MacProcessFacts facts = hostmac::Facts();
    sim::MacPath where = hostmac::Disk().Resolve(path, facts.Effective(), sim::Follow::Last, facts.cwd);
    if (!where.exists || !where.node.IsFolder()) return nullptr;
    NSDictionary* info = nullptr;
    if (auto bytes = ReadAsCaller(path + "/Contents/Info.plist")) {
        sim::PlistReadResult read = sim::ReadPlistXml(*bytes);
        // A plist that fails to parse or whose top value is not a dictionary is dropped, and the
        // empty dictionary below is used.
        if (read.value && read.value->kind == sim::PlistValue::Kind::Dictionary)
            info = const_cast<NSDictionary*>(static_cast<const NSDictionary*>(hostmac::FromPlist(*read.value, false)));
    }
    if (!info)
        info = const_cast<NSDictionary*>(CFDictionaryCreate(kCFAllocatorDefault, nullptr, nullptr, 0,
                                                            &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    return static_cast<NSBundle*>((new NSBundle(path, info))->autorelease());
}

NSString* NSBundle::bundlePath() const {
    return hostmac::AutoreleasedString(path_);
}

NSString* NSBundle::executablePath() const {
    std::string name;
    if (auto* executable = hostmac::As<NSString>(info_->Find(CFSTR("CFBundleExecutable")))) name = hostmac::Utf8(executable);
    if (name.empty()) {
        // Falls back to the last path component without its extension, so "/Apps/Tool.app" gives
        // "Tool". With `dot > 0`, a name such as ".app" stays whole. A path with no '/' uses the
        // whole path.
        name = path_.substr(path_.find_last_of('/') + 1);
        if (size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    }
    std::string path = path_ + "/Contents/MacOS/" + name;
    sim::MacProcessFacts facts = hostmac::Facts();
    sim::MacPath where = hostmac::Disk().Resolve(path, facts.Effective(), sim::Follow::Last, facts.cwd);
    // nil when the file is missing or is a folder. Any other existing node is accepted, with no
    // permission check.
    if (!where.exists || where.node.IsFolder()) return nullptr;
    return hostmac::AutoreleasedString(path);
}

NSDictionary* NSBundle::infoDictionary() const { return info_; }
