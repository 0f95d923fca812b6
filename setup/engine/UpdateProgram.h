#pragma once
// What of a software update differs between the platforms: the program it brings, the files that
// program needs, and how its version is read. Windows starts "Setup.exe" and reads its file
// version; the Mac starts the bundle "Setup.app", whose version is its Info.plist's
// (Sxi::Version::FileVersion of the Mac half is the bundle's version).
//
// It also keeps the last update the prepare step unpacked, with the digest of every file as it
// came out of the verified archive, so that a platform that cannot lock the files it holds (the
// Mac) can check them once more right before it starts the update.
#include <memory>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"
#include "sxi/core/Version.h"

class UnpackedUpdate;

struct UpdateProgram {
    // The program inside the update's folder, relative to it.
    Sxi::String program;
    // Files the update must hold for its program to start, relative to the folder ('/' between
    // parts); the program's own file first.
    Sxi::Array<Sxi::String> requiredFiles;
    // The version of the program at a path, and of the running program.
    Sxi::Version (*versionOf)(const Sxi::String& path) = nullptr;
    Sxi::Version (*runningVersion)() = nullptr;
};

// This platform's program.
UpdateProgram PlatformUpdateProgram();
// The Windows program and the Mac bundle, whichever platform this is (for tests of both).
UpdateProgram WindowsUpdateProgram();
UpdateProgram MacUpdateProgram();

// The update the prepare step unpacked last, when it lies in this folder; null otherwise.
std::shared_ptr<const UnpackedUpdate> UnpackedUpdateIn(const Sxi::String& folder);
// Kept by the prepare step (its files and digests, not the hold on its folder); null forgets it.
void RememberUnpackedUpdate(std::shared_ptr<const UnpackedUpdate> update);
