#pragma once
// The images of running programs as the files stand-in sees them: the system keeps a started
// program's file mapped until the program ends, so it counts as an open file that shares reading
// and deletion but not writing.
//
// Kept from the platform: the image cannot be opened for writing (ERROR_SHARING_VIOLATION) nor
// deleted (ERROR_ACCESS_DENIED), but it may be renamed; and as for any open file, neither its folder
// nor any folder above it can be renamed or removed while it runs.
// Not kept: the image is the file its path (sim::Processes) reaches now, junctions followed; the
// system holds the file it mapped at the start, wherever it was renamed or a junction on the way
// leads since.
// Not a Windows interface.
#include <filesystem>

namespace hostwin {

// Whether a running program of the machine was started from this file.
bool IsRunningImage(const std::filesystem::path& host);
// Whether a running program's image lies in this folder or below it.
bool AnyRunningImageUnder(const std::filesystem::path& host);

}  // namespace hostwin
