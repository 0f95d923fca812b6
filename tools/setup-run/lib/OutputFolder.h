#pragma once
// The folder a program entry writes its pictures into (--pages, --gallery), made and tried before
// the run starts, so that a folder that cannot be used ends the entry at once with the reason
// instead of failing half-way through the run. A folder an earlier run wrote its pictures into is
// emptied of them first, so that it holds this run's pictures only (a check of the folder, or a
// person comparing, never meets two runs in one folder).
#include <string>
#include <vector>

namespace setuprun {

// Whether a file name is one the entries give their pictures: a number, '-', a name, ".png"
// ("03-EulaPage.png", "12-popup-SetupCancelPrompt.png", "004-Page-Connected.png").
bool IsEntryPictureName(const std::string& name);

// Makes the folder (and its parents), checks that a file can be written in it and removes what an
// earlier run of the entry wrote there: its pictures (IsEntryPictureName) and the files named in
// `ownFiles` (a manifest); anything else in the folder stays. Empty when the folder is ready;
// otherwise one line naming the folder or file and the reason, e.g.
// "cannot make the folder 'out/pages': Not a directory".
std::string PrepareOutputFolder(const std::string& folder, const std::vector<std::string>& ownFiles = {});

}  // namespace setuprun
