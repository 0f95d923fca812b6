#pragma once
// Checks markup documents and resource files with the framework's own readers, outside any
// program: the documents and the files they include come from the host's file system, relative
// to the checked document's folder. Needs a running framework on a simulated machine.
#include <string>

struct MarkupCheckOptions {
    bool resources = false;  // the files are resource files (root Resources)
    bool dump = false;       // describe what was built
    bool lenient = false;    // placeholders for element names no class of this process registers
};

// Starts the framework as the program does, with every element type the program registers, so
// that a strict check knows the elements of real screens. False when the framework does not start;
// SuiUninitialize ends it.
bool StartMarkupCheckFramework();

// Parses one file. On success `output` receives the description (with `dump`), else nothing; on
// failure the reader's error text, or "cannot read PATH: WHY" for a file that cannot be read (a
// folder, a missing or an empty file). Answers whether the file parsed.
bool CheckMarkupFile(const std::string& path, const MarkupCheckOptions& options, std::string& output);
// The same, with a line in `warnings` for each doubtful thing a screen that parsed holds: a
// RadioButton without RadioGroupId (all such buttons of a screen form one group, even on
// different pages).
bool CheckMarkupFile(const std::string& path, const MarkupCheckOptions& options, std::string& output,
                     std::string& warnings);
