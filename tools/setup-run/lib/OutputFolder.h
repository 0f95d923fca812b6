#pragma once
// The folder a program entry writes its pictures into (--pages, --gallery), made and tried before
// the run starts, so that a folder that cannot be used ends the entry at once with the reason
// instead of failing half-way through the run.
#include <string>

namespace setuprun {

// Makes the folder (and its parents) and checks that a file can be written in it. Empty when the
// folder is ready; otherwise one line naming the folder and the reason, e.g.
// "cannot make the folder 'out/pages': Not a directory".
std::string PrepareOutputFolder(const std::string& folder);

}  // namespace setuprun
