#pragma once
// File versions of executables: the four numbers of an image's version resource as an
// Sxi::Version (major.minor.build.revision). They stand for Version::FileVersion and
// Version::OfExecutable until sxi/core's Version declares those two and forwards here.
#include "sxi/core/String.h"
#include "sxi/core/Version.h"

namespace Sxi {

// The file version of an executable's version resource; 0.0.0.0 when it has none.
Version FileVersionOf(const String& path);
// FileVersionOf the running program.
Version ExecutableVersion();

}  // namespace Sxi
