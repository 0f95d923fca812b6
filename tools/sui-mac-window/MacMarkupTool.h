#pragma once
// Reads a markup document or a resource file with the Mac framework's readers on a simulated Mac,
// for people and tests: the tree as the markup fixtures' dump writes it, or the resolved values of
// the properties the document set. The files come from the host's file system: FILE, the files of
// its folder and of the resources folder are placed at the same paths on the simulated Mac's disk;
// names (includes) resolve in the resources folder (its "lcid/N" folder first with an LCID), else
// in FILE's folder. Needs a current Mac machine and a started framework (SUIInitialize).
#include <string>
#include <utility>
#include <vector>

struct MacMarkupOptions {
    std::string file;
    bool dump = false;
    bool values = false;
    bool resourceFile = false;
    std::string resourcesFolder;
    std::vector<std::pair<std::string, std::string>> globals;  // name, literal of the language
    int lcid = 0;
};

struct MacMarkupResult {
    bool read = false;            // a root (or a resource file whose XML read)
    std::string output;           // the dump or the values
    std::vector<std::string> problems;  // each logged line, in order
    std::string error;            // why the tool could not run (a bad literal, a missing file)
};

MacMarkupResult RunMacMarkupTool(const MacMarkupOptions& options);
