#pragma once
// The Carbon Folder Manager: where the standard folders of a domain are.
// Kept from the platform: the user domain is the effective user's (root's is under /var/root);
// the temporary folder is the user's own under /private/var/folders; a missing folder is made when
// asked (as the caller, private ones 0700), else fnfErr; a type or domain without a folder gives
// fnfErr; the reference names the folder with links resolved (/private/var/..., not /var/...).
// Kept folders: user domain logs, apps, docs, mdoc, pdoc, µdoc, asup, cach, temp, desk; local
// domain logs, apps, asup, cach; on the appropriate disk sdat (/Users/Shared) and temp.
//
// Failure switch "FSFindFolder".
#include "host/mac/types.h"

#include "host/mac/Files.h"

constexpr FSVolumeRefNum kOnAppropriateDisk = -32767;
constexpr FSVolumeRefNum kSystemDomain = -32766;
constexpr FSVolumeRefNum kLocalDomain = -32765;
constexpr FSVolumeRefNum kNetworkDomain = -32764;
constexpr FSVolumeRefNum kUserDomain = -32763;
constexpr Boolean kCreateFolder = true;
constexpr Boolean kDontCreateFolder = false;

constexpr OSType kLogsFolderType = FourCC("logs");
constexpr OSType kApplicationsFolderType = FourCC("apps");
constexpr OSType kDocumentsFolderType = FourCC("docs");
constexpr OSType kMovieDocumentsFolderType = FourCC("mdoc");
constexpr OSType kPictureDocumentsFolderType = FourCC("pdoc");
constexpr OSType kMusicDocumentsFolderType = 0xB5646F63;  // 'µdoc' (µ in Mac Roman)
constexpr OSType kApplicationSupportFolderType = FourCC("asup");
constexpr OSType kCachedDataFolderType = FourCC("cach");
constexpr OSType kTemporaryFolderType = FourCC("temp");
constexpr OSType kDesktopFolderType = FourCC("desk");
constexpr OSType kSharedUserDataFolderType = FourCC("sdat");

OSErr FSFindFolder(FSVolumeRefNum domain, OSType folderType, Boolean createFolder, FSRef* folder);
