#pragma once
// The clean-up after an update, at the start of the Windows program (before its UI, and only with
// an administrator's elevated token): each folder an earlier update left directly inside
// "<Temp>\Corvane" is emptied and removed as UpdateTempFolder::RemoveLeftUpdates does it: only a
// folder the program made (guarded as made, reached by the name it is listed under and holding the
// proof left in it while it was made), and never the one the program runs from, told by its
// identity. Nothing is left for the next restart of the computer: by then any program of the user
// could have put junctions where the paths lead.
#include <vector>

#include "sxi/core/String.h"

// Removes what earlier updates left in "<tempFolder>\Corvane", except the program's own folder;
// nothing without an elevated administrator's token. The folders removed.
std::vector<Sxi::String> RemoveLeftUpdateFolders(const Sxi::String& programFolder, const Sxi::String& tempFolder);
