#pragma once
// ShellExecuteW of the Windows stand-in: the shell hands an address or a document to the program
// registered for it. The stand-in opens nothing: it records each request on the machine, where
// tests and tools read what a program asked to open (hostwin::ShellExecutions).
//
// Kept from the platform: the answer is a value above 32 on success and an error value of 32 or
// below otherwise; the verbs null and "open" are the registered ones, any other answers
// SE_ERR_NOASSOC; an address whose scheme the machine has a handler for (http, https, ftp, mailto,
// file) is taken as it is, anything else names a file or folder, which must exist
// (ERROR_FILE_NOT_FOUND otherwise); a drive letter is not a scheme.
// Not kept: search along the path, executables and their arguments, the verbs of other file
// types, any window.
// Failure switch: "ShellExecuteW" (its error becomes the thread's last error; one of 32 or below is
// also the answer, any other answers 0, the shell's "out of resources").
#include <string>
#include <string_view>
#include <vector>

#include "host/win/types.h"

// No program is registered for the file type, address scheme or verb.
constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

constexpr UINT SE_ERR_FNF = 2;
constexpr UINT SE_ERR_PNF = 3;
constexpr UINT SE_ERR_ACCESSDENIED = 5;
constexpr UINT SE_ERR_NOASSOC = 31;

HINSTANCE ShellExecuteW(HWND window, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show);

namespace hostwin {

// One request the shell accepted, texts in UTF-8 (an absent text is empty).
struct ShellExecuteRecord {
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    INT show = 0;
};
// The accepted requests of the current machine, in order.
std::vector<ShellExecuteRecord> ShellExecutions();

// The scheme of an address ("http" of "http://host/"), lower-cased; empty for a path. A single
// letter before the colon is a drive, not a scheme.
std::u16string AddressScheme(std::u16string_view text);

}  // namespace hostwin
