#pragma once
// What each platform half gives the shared operations of Sxi::Path (sxi/core/Path.cpp) beyond the
// public ones. Not for other callers.
#include "sxi/core/String.h"

namespace Sxi::PathPlatform {

// The path without the separators it ends with, as RemoveExtension passes over them to reach the
// file name: on Windows the walk stops at a drive root, on the Mac every trailing "/" goes.
String WithoutTrailingSeparators(const String& path);

}  // namespace Sxi::PathPlatform
