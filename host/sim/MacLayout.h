#pragma once
// The standard folders of a Mac as a fresh system has them, with their owners and modes: the
// system's folders (root, group wheel or admin), /Users with each user's home and its private
// folders (0700), the per-user temporary folders under /private/var/folders (0700), /tmp, /var and
// /etc as links into /private, and /Volumes with the start-up volume's link to "/".
#include <string>

namespace sim {

class Machine;
class MacDisk;
class MacIdentity;
struct MacUser;

// Lays the start-up volume out; MacDisk calls it once, when it is made.
void LayOutMacDisk(MacDisk& disk, const Machine& machine, const MacIdentity& identity);
// A user's home with its standard folders, and the user's temporary and caches folders.
void MakeMacHome(MacDisk& disk, const Machine& machine, const MacUser& user);
// The user's own temporary folder: /private/var/folders/<xx>/<token>/-Tmp- on 10.6 and before,
// .../T from 10.7 on.
std::string MacUserTempFolder(const Machine& machine, const MacUser& user);
// The user's own caches folder beside it (-Caches- or C).
std::string MacUserCachesFolder(const Machine& machine, const MacUser& user);
// A program's executable file (0755, when missing); inside an application bundle also the
// bundle's Info.plist naming it.
void MakeMacProgramFile(MacDisk& disk, const std::string& executablePath);

}  // namespace sim
