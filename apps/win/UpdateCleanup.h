#pragma once
// The clean-up after an update: a program that runs from a folder directly inside "<Temp>\Corvane"
// (where the engine unpacked a downloaded update) marks that folder and everything in it for
// deletion at the next restart.
//
// Only what lies inside that folder is ever marked: both paths are compared in their long form and
// without regard to case, a junction or other reparse point is marked as itself and never walked
// into (what it leads to is someone else's), and the walk goes at most kMaxCleanupDepth folders
// deep. Every folder is marked after its content, so that the restart finds it empty.
#include <cstdint>
#include <vector>

#include "sxi/core/String.h"

constexpr int32_t kMaxCleanupDepth = 32;

// Every file and sub-folder under the folder (full paths, not the folder itself): the entries of a
// folder in enumeration order, then each sub-folder's own list; a reparse point is listed and not
// entered; nothing deeper than kMaxCleanupDepth levels.
std::vector<Sxi::String> ListFolderTree(const Sxi::String& folder, int32_t depth = 0);

// Whether `programFolder` lies directly inside "<tempFolder>\Corvane" (long forms, any case).
bool IsUnpackedUpdateFolder(const Sxi::String& programFolder, const Sxi::String& tempFolder);

// When the program folder is an unpacked update's, marks its content (deepest first) and then the
// folder itself for deletion at the restart. The paths marked, in order (failures are ignored).
std::vector<Sxi::String> ScheduleFolderDeletionAtReboot(const Sxi::String& programFolder,
                                                        const Sxi::String& tempFolder);
