#pragma once
// Path helpers of the Mac half and the Mac-only folder and bundle operations: how a path reaches
// the system (UTF-8 with a NUL) and comes back (from a File Manager reference), the home folder
// and "~", the standard folders by domain and type, where a process was started from and the
// version of an application bundle. Nothing here traces; failures give the empty path or the zero
// version.
#include <cstdint>

#include "host/mac/CoreFoundation.h"
#include "host/mac/Files.h"
#include "host/mac/Foundation.h"
#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"
#include "sxi/core/Version.h"

namespace Sxi::MacOsX {

// Folder domains of GetKnownFolder.
constexpr int16_t kUserDomain = -32763;
constexpr int16_t kLocalDomain = -32765;
constexpr int16_t kAppropriateDisk = -32767;

// An autorelease pool for the length of a scope: every Cocoa call of the Mac half runs in its own.
class ScopedPool {
public:
    ScopedPool() : pool_(NSAutoreleasePool::alloc()->init()) {}
    ~ScopedPool() { pool_->drain(); }
    ScopedPool(const ScopedPool&) = delete;
    ScopedPool& operator=(const ScopedPool&) = delete;

private:
    NSAutoreleasePool* pool_;
};

// The path as the system takes it: UTF-8 without a mark, NUL-terminated (an empty path gives "").
ByteArray SystemPath(const String& path);
inline const char* Chars(const ByteArray& bytes) {
    return bytes.IsNull() ? "" : reinterpret_cast<const char*>(bytes.Data());
}
// A path from the system's UTF-8 (ill-formed bytes become U+FFFD).
String FromSystemPath(const char* path);
// The path a File Manager reference names; empty when it names nothing.
String PathOfRef(const FSRef& ref);
// Resolves a path (following links) to a reference; false for the empty path or a missing node.
bool MakeRef(const String& path, FSRef& ref, bool* isFolder = nullptr);

// "~" and "~user" at the start expanded to the home folder; any other path unchanged.
String ExpandTilde(const String& path);
String HomeFolder();
// The standard folder of a domain and four-character type, made when missing, without a trailing
// "/"; empty when the system has none.
String GetKnownFolder(int16_t domain, uint32_t type);
// Where a process was started from: an application's bundle folder, any other program's file.
String ProcessLocation(uint32_t processId);
// The version in the Info.plist of the application bundle that holds the path ("1.2" with bundle
// version "345" gives 1.2.345.0); the zero version outside a bundle or without version keys.
Version VersionFromBundle(const String& path);

}  // namespace Sxi::MacOsX
