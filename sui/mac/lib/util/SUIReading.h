#pragma once
// What the Mac readers share: the bytes of a file on the Mac's disk, the path of a file URL, and
// how a problem read past is logged (a warning of the trace: "FILE: Line L, character C: MESSAGE
// (ELEMENT)", once per problem) and seen by an observer (a checking tool).
#include <string>

#include "host/mac/CFURL.h"

// The file's bytes; false when it cannot be read (a missing file is a quiet result).
bool SUIReadFile(const std::string& path, std::string& bytes);
// The POSIX path of a file URL ("" for nil).
std::string SUIPathOfURL(CFURLRef url);

// Sees what the readers read: the notes of what a document sets on an element, its declarations
// and each problem read past (for tools that check documents; nothing in the program installs one).
class SUIReadingObserver {
public:
    virtual ~SUIReadingObserver() = default;
    virtual void Note(const void* /*element*/, const std::string& /*note*/) {}
    virtual void Declaration(const void* /*element*/, const std::string& /*line*/) {}
    virtual void Problem(const std::string& /*line*/) {}
};

// Logs a problem read past and hands it to the observer.
void SUILogReadingProblem(SUIReadingObserver* observer, const std::string& file, const char16_t* positioned,
                          const char16_t* element);
// The UTF-8 form of a text.
std::string SUIUtf8(const char16_t* text);
// A value as the dump of a document writes it: in double quotes, with \" \\ \r \n \t escaped.
std::string SUIQuoted(const char16_t* text);
// An element's name with its attributes as the dump writes them: ` Name="value"` each.
std::string SUIAttributesText(const char16_t** attributes);
