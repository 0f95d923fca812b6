/*
 * Builds the start-up volume of a simulated Mac: a fixed table of system folders with owners and
 * modes, links for /etc, /tmp and /var and the start-up volume, and a home plus per-user temporary
 * and caches folders for root and each regular user. Per-user folder names come from a
 * deterministic token derived from the uid, so every call for the same user and release yields the
 * same paths. MakeMacProgramFile separately plants a placeholder executable and, inside an app
 * bundle, a minimal Info.plist.
 */
#include "host/sim/MacLayout.h"

#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/Machine.h"
#include "host/sim/PropertyList.h"

namespace sim {

namespace {

constexpr uint32_t kRoot = MacIdentity::kRoot, kWheel = MacIdentity::kWheel, kAdmin = MacIdentity::kAdmin;

// The trailing false is the fourth MacNodeOptions member, set the same way for every folder made
// here.
MacNodeOptions Owned(uint32_t mode, uint32_t uid, uint32_t gid) { return MacNodeOptions{mode, uid, gid, false}; }

// The folder of a user's own temporary items: a fixed two-character bucket and a name made from
// the user's id, as the system derives them.
std::string UserFolder(const MacUser& user) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Each of the 24 steps multiplies and adds to the 64-bit seed, wrapping modulo 2^64, and takes
    // the bits from 33 up modulo 36 as one digit. The same uid therefore always gives the same
    // token.
    uint64_t seed = 0x9E3779B97F4A7C15ULL ^ user.uid;
    std::string token;
    for (int i = 0; i < 24; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        token += kDigits[(seed >> 33) % 36];
    }
    // The first two token characters name the bucket: a token starting "ab" gives
    // /private/var/folders/ab/ab…0000gn.
    return "/private/var/folders/" + token.substr(0, 2) + "/" + token + "0000gn";
}

// True from 10.7 on and for any major release above 10; 10.6 gives false and the older "-Tmp-" and
// "-Caches-" names.
bool ModernFolders(const Machine& machine) { return machine.os.major > 10 || machine.os.minor >= 7; }

}  // namespace

std::string MacUserTempFolder(const Machine& machine, const MacUser& user) {
    return UserFolder(user) + (ModernFolders(machine) ? "/T" : "/-Tmp-");
}

std::string MacUserCachesFolder(const Machine& machine, const MacUser& user) {
    return UserFolder(user) + (ModernFolders(machine) ? "/C" : "/-Caches-");
}

void MakeMacHome(MacDisk& disk, const Machine& machine, const MacUser& user) {
    const uint32_t uid = user.uid, gid = user.gid;
    // Only homes under /Users/ get the standard folders, so root's /private/var/root gets no
    // Desktop and no Documents.
    if (!user.home.empty() && user.home.rfind("/Users/", 0) == 0) {
        disk.CreateFolder(user.home, Owned(0755, uid, gid));
        for (const char* name : {"Desktop", "Documents", "Downloads", "Library", "Movies", "Music", "Pictures"})
            disk.CreateFolder(user.home + "/" + name, Owned(0700, uid, gid));
        disk.CreateFolder(user.home + "/Public", Owned(0755, uid, gid));
        for (const char* name : {"Application Support", "Caches", "Logs"})
            disk.CreateFolder(user.home + "/Library/" + name, Owned(0755, uid, gid));
        disk.CreateFolder(user.home + "/Library/Preferences", Owned(0700, uid, gid));
    }
    std::string bucket = UserFolder(user);
    // The root-owned two-character bucket is made before the user's own folder inside it.
    disk.CreateFolder(bucket.substr(0, bucket.find_last_of('/')), Owned(0755, kRoot, kWheel));
    disk.CreateFolder(bucket, Owned(0755, uid, gid));
    // Temporary and caches folders are private (0700) to the user, inside the user's 0755 folder.
    disk.CreateFolder(MacUserTempFolder(machine, user), Owned(0700, uid, gid));
    disk.CreateFolder(MacUserCachesFolder(machine, user), Owned(0700, uid, gid));
}

void MakeMacProgramFile(MacDisk& disk, const std::string& executablePath) {
    // Relative or empty paths are ignored.
    if (executablePath.empty() || executablePath[0] != '/') return;
    // An existing file is left untouched; a new one gets mode 0755 and default ids.
    if (!disk.Node(executablePath)) disk.WriteFile(executablePath, "a simulated program\n", MacNodeOptions{0755, {}, {}, false});
    size_t at = executablePath.find(".app/Contents/MacOS/");
    if (at == std::string::npos) return;
    // at + 4 keeps ".app". "/Applications/Foo.app/Contents/MacOS/Foo" gives
    // "/Applications/Foo.app/Contents/Info.plist" with CFBundleExecutable "Foo".
    std::string plist = executablePath.substr(0, at + 4) + "/Contents/Info.plist";
    // An Info.plist that already exists is kept as is.
    if (disk.Node(plist)) return;
    std::string name = executablePath.substr(executablePath.find_last_of('/') + 1);
    disk.WriteFile(plist, WritePlistXml(PlistValue::Dictionary({
                              {"CFBundleExecutable", PlistValue::String(name)},
                              {"CFBundlePackageType", PlistValue::String("APPL")},
                          })));
}

void LayOutMacDisk(MacDisk& disk, const Machine& machine, const MacIdentity& identity) {
    // Listed parents before children, so each folder's parent is made first.
    struct Folder {
        const char* path;
        uint32_t mode, uid, gid;
    } folders[] = {
        {"/", 01775, kRoot, kAdmin},
        {"/Applications", 0775, kRoot, kAdmin},
        {"/Applications/Utilities", 0755, kRoot, kAdmin},
        {"/Library", 01775, kRoot, kAdmin},
        {"/Library/Application Support", 0775, kRoot, kAdmin},
        {"/Library/Caches", 01775, kRoot, kAdmin},
        {"/Library/LaunchDaemons", 0755, kRoot, kWheel},
        {"/Library/Logs", 0775, kRoot, kAdmin},
        {"/Library/Preferences", 0775, kRoot, kAdmin},
        {"/Library/PrivilegedHelperTools", 01755, kRoot, kWheel},
        {"/System", 0755, kRoot, kWheel},
        {"/System/Library", 0755, kRoot, kWheel},
        {"/System/Library/CoreServices", 0755, kRoot, kWheel},
        {"/Users", 0755, kRoot, kAdmin},
        {"/Users/Shared", 01777, kRoot, kWheel},
        {"/Volumes", 01777, kRoot, kAdmin},
        {"/bin", 0755, kRoot, kWheel},
        {"/dev", 0555, kRoot, kWheel},
        {"/private", 0755, kRoot, kWheel},
        {"/private/etc", 0755, kRoot, kWheel},
        {"/private/tmp", 01777, kRoot, kWheel},
        {"/private/var", 0755, kRoot, kWheel},
        {"/private/var/empty", 0555, kRoot, kWheel},
        {"/private/var/folders", 0755, kRoot, kWheel},
        {"/private/var/log", 0755, kRoot, kWheel},
        {"/private/var/root", 0750, kRoot, kWheel},
        {"/private/var/run", 0775, kRoot, 1},
        {"/private/var/root/Library", 0700, kRoot, kWheel},
        {"/private/var/tmp", 01777, kRoot, kWheel},
        {"/sbin", 0755, kRoot, kWheel},
        {"/usr", 0755, kRoot, kWheel},
        {"/usr/bin", 0755, kRoot, kWheel},
        {"/usr/libexec", 0755, kRoot, kWheel},
        {"/usr/sbin", 0755, kRoot, kWheel},
    };
    for (const Folder& folder : folders) disk.CreateFolder(folder.path, Owned(folder.mode, folder.uid, folder.gid));
    // Relative targets: /etc points to "private/etc", which resolves from "/".
    for (const char* name : {"etc", "tmp", "var"})
        disk.CreateLink(std::string("/") + name, std::string("private/") + name, Owned(0755, kRoot, kAdmin));
    // Absolute link back to the root, as the start-up volume mounted under /Volumes.
    disk.CreateLink("/Volumes/Macintosh HD", "/", Owned(0755, kRoot, kAdmin));
    for (const MacUser& user : identity.users)
        if (user.uid == kRoot || user.uid >= MacIdentity::kFirstUser) MakeMacHome(disk, machine, user);
}

}  // namespace sim
