#pragma once
// The folder a program entry writes its pictures into (--pages, --gallery), made and tried before
// the run starts, so that a folder that cannot be used ends the entry at once with the reason
// instead of failing half-way through the run. The pictures an earlier run wrote there, as its
// manifest names them (PictureManifest.h), are removed first, so that a check of the folder, or a
// person comparing, never meets two runs in one folder; nothing else in the folder is touched,
// whatever its name (a person's "2024-05-17-beach.png" is theirs).
#include <string>

namespace setuprun {

// Whether a file name is one the entries give their pictures: a number, '-', a name, ".png"
// ("03-EulaPage.png", "12-popup-SetupCancelPrompt.png", "004-Page-Connected.png").
bool IsEntryPictureName(const std::string& name);

// Makes the folder (and its parents), checks that a file can be written in it, removes the
// pictures the earlier run's manifest `manifest` (a file name in the folder) names and puts an empty
// manifest in its place, for this run's pictures. A picture is removed only where the manifest is a
// file of the folder (not a link to one) and names it exactly, as a plain picture name
// (IsPlainPictureName), and it is a file of the folder (a folder or a link of that name stays). A
// folder without a manifest keeps everything. Empty when the folder is ready; otherwise one line
// naming the folder or file and the reason, e.g.
// "cannot make the folder 'out/pages': Not a directory".
std::string PrepareOutputFolder(const std::string& folder, const std::string& manifest);

}  // namespace setuprun
