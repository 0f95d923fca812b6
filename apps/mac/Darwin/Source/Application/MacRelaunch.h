#pragma once
// The parts of the Mac program's two relaunches (MacSetup::RelaunchForLanguage and
// MacSetup::RelaunchUpdate, in MacRelaunch.cpp) that stand on their own.
#include <cstdint>

#include "sxi/core/Array.h"
#include "sxi/core/String.h"

class DaemonClient;
class UnpackedUpdate;

namespace macrelaunch {

// Owner read, write and execute; group and others read and execute. Never group-writable: the
// group is one every user of the Mac shares, and the next installation runs the Daemon files as root.
constexpr uint32_t kUpdateProgramMode = 0755;
// How many times the update relaunch asks whether the old daemon is gone, a second apart.
constexpr int kDaemonGoneTries = 30;

// The language relaunch's switches, in their order: "-isupdate", "-showall", "-screenshotall",
// "-verbose" as their flags say, then "-lcid" and the number.
Sxi::Array<Sxi::String> LanguageArguments(bool isUpdate, bool showAll, bool screenshotAll, bool verbose,
                                          uint32_t lcid);
// The update's: "-isupdate", "-lcid" and the number.
Sxi::Array<Sxi::String> UpdateArguments(uint32_t lcid);

// Every file below the folder, and with `recursive` below its subfolders.
Sxi::Array<Sxi::String> ListFolder(const Sxi::String& folder, bool recursive);

// Gives every file of the folders (recursively) kUpdateProgramMode. A symbolic link is never
// followed: false (logged) at the first link, a folder that is a link included.
bool SetUpdateProgramModes(const Sxi::Array<Sxi::String>& folders);

// The last check before the update starts: the folders (and the bundle folders above them) are
// real folders, and the files in them are exactly the update's files there, each with the digest
// it had when it came out of the verified archive. False (logged) otherwise; nothing recorded
// counts as a failure.
bool UpdateFilesUnchanged(const UnpackedUpdate* update, const Sxi::Array<Sxi::String>& folders);

// Gives the old process's daemon up before the update starts, so that the new process installs
// its own and the old one's exit cannot take it away: UNINSTALL, then HEARTBEAT a second apart
// until it fails (at most kDaemonGoneTries times), then the installed flag cleared. A client that
// holds no installation sends nothing.
void GiveUpDaemon(DaemonClient& daemon);

}  // namespace macrelaunch
