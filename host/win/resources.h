#pragma once
// Module resources of the Windows stand-in: the resources of the program's own image, read from
// its executable on the simulated disk (the image that sim::MakeExecutableImage makes) the first
// time a module's resources are asked for, and kept for the machine's life as a loaded image is.
//
// Kept from the platform: types and names are numbers (MAKEINTRESOURCEW) or texts compared without
// regard to case ("#12" stands for 12); a null module is the program's own; FindResourceExW with a
// specific language finds only that language (ERROR_RESOURCE_LANG_NOT_FOUND), while a language
// whose primary language is neutral takes, in this order, the exact language, the user's (0x0400)
// or system's (0x0800) default user-interface language, the neutral language 0, US English, and
// else the first language of the name; a missing type or name fails with
// ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND; LoadResource answers a handle
// that LockResource turns into the data's address, valid while the module is loaded.
// Not kept: resources of system libraries (their images are not on the simulated disk: every
// lookup fails with ERROR_RESOURCE_DATA_NOT_FOUND), FindResourceW's language fallback beyond the
// above, UpdateResource.
// Failure switches: "FindResourceExW", "LoadResource", "LockResource".
#include "host/win/memory.h"
#include "host/win/types.h"

using HRSRC = struct HRSRC__*;

#ifndef MAKEINTRESOURCEW
#define MAKEINTRESOURCEW(id) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(id))))
#endif
inline bool IS_INTRESOURCE(LPCWSTR id) { return reinterpret_cast<ULONG_PTR>(id) <= 0xFFFF; }

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language);
// FindResourceExW with the neutral language.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
DWORD SizeofResource(HMODULE module, HRSRC resource);
BOOL FreeResource(HGLOBAL data);
