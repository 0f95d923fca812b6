#pragma once
// A file a person names on a command line (a scenario, a plan, markup, a string table, a key), read
// whole. When it cannot be used the reason comes with it, told apart: a missing or unreadable file
// (the system's own words, "No such file or directory", "Permission denied"), a folder, an empty
// file; a file its reader refuses is named with the reader's reason (ParseInputFile). So the one
// line a tool prints says which file and why, and nothing throws from a read.
#include <string>

namespace hostinput {

// Whether an empty file is a file the caller can use (most of them cannot: an empty scenario, plan
// or markup document is a mistake better named as "empty" than by its reader).
enum class EmptyFile { kRefused, kAllowed };

// True with the file's bytes in `content`; false with the reason in `why`.
bool ReadInputFile(const std::string& path, std::string& content, std::string& why,
                   EmptyFile empty = EmptyFile::kRefused);

// True when the path is a folder whose entries can be listed; false with the reason in `why`
// ("No such file or directory", "a file, not a folder", "Permission denied"), for the folders a
// command line names to be read (a run's pictures, resources).
bool CheckInputFolder(const std::string& path, std::string& why);

// "cannot read PATH: WHY", the one line for a file or folder that cannot be used.
std::string CannotRead(const std::string& path, const std::string& why);

// Reads the file with `parse` (text -> value). A file that cannot be read comes back as an Error
// with CannotRead's text; an Error that `parse` throws comes back starting with the file's path, so
// that the one line a tool prints says which of the files it was given is at fault.
template <class Error, class Parse>
auto ParseInputFile(const std::string& path, Parse parse) -> decltype(parse(std::string())) {
    std::string text, why;
    if (!ReadInputFile(path, text, why)) throw Error(CannotRead(path, why));
    try {
        return parse(text);
    } catch (const Error& error) {
        throw Error(path + ": " + error.what());
    }
}

}  // namespace hostinput
