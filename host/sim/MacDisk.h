#pragma once
// The simulated machine's Mac disks. The start-up volume "Macintosh HD" is "/" and lives in
// <root>/Macintosh HD; other volumes appear under /Volumes. Paths resolve as the Mac's file system
// does: names match without regard to ASCII case (and keep the case they were created with),
// symbolic links are followed inside the machine, never on the host (more than 32 give ELOOP), and
// every folder on the way must grant search permission to the caller.
//
// Beside the bytes, the machine keeps what the host file system cannot (it runs the tests as
// root): each node's permission bits, owner and group, the Finder's lock, and creation and
// modification times on the machine's clock. A link is stored on the host as a symbolic link whose
// text the host cannot follow out of its folder. Access is checked here against the caller's
// effective ids (root passes every check but needs one execute bit to run a file).
//
// Attach it with machine.State<sim::MacDisk>(); its first use lays out the standard folders of a
// Mac (host/sim/MacLayout.cpp). The system calls of host/mac do their work through it; tests and
// scenarios place files with the helpers at the end, which check nothing.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

class Machine;
class MacOpenFile;

struct MacCredentials {
    uint32_t uid = 0;              // the effective user
    uint32_t gid = 0;              // the effective group
    std::vector<uint32_t> groups;  // the groups counted for access (the effective group among them)

    bool IsRoot() const { return uid == 0; }
    bool InGroup(uint32_t group) const;
};

struct MacVolume {
    std::string name;            // "Macintosh HD"
    std::filesystem::path host;  // its root folder on the host
    std::string mountPoint;      // "/" or "/Volumes/<name>"
    int16_t refNum = -100;       // the File Manager's volume reference number
    uint32_t device = 0;         // st_dev of its nodes
    std::string bsdName;         // "disk0s2"
};

// A node as stat reports it.
struct MacNode {
    uint32_t mode = 0;  // type and permission bits: S_IFREG | 0644 ...
    uint32_t uid = 0;
    uint32_t gid = 0;
    bool locked = false;   // the Finder's lock: no writing, renaming or removing
    uint32_t device = 0;   // the volume's
    uint64_t ino = 0;
    uint32_t links = 1;
    uint64_t size = 0;
    uint64_t created = 0;   // 100-ns ticks since 1601 (UTC)
    uint64_t modified = 0;
    std::string special;    // a device's name ("null" for /dev/null), else empty

    bool IsFolder() const;
    bool IsLink() const;
    bool IsFile() const;
    bool IsFifo() const;
};

// A path as one caller resolved it.
struct MacPath {
    int error = 0;        // errno when it did not resolve
    bool exists = false;  // the last component exists (`node` describes it)
    std::string path;     // the full path with links resolved and names spelt as on disk
    std::filesystem::path host;
    MacNode node;
    // The folder that holds (or would hold) the last component; for "/" the root itself.
    std::string folderPath;
    std::filesystem::path folderHost;
    MacNode folder;
    std::string name;     // the last component: as on disk when it exists, else as given
    int16_t volume = -100;

    explicit operator bool() const { return error == 0; }
};

enum class Follow { Last, NotLast };

// Access wanted of a node (the permission bits' order).
constexpr int kMacRead = 4, kMacWrite = 2, kMacExecute = 1;

// What the helpers for tests and scenarios set on a node they place.
struct MacNodeOptions {
    std::optional<uint32_t> mode;  // permission bits; 0644 for files, 0755 for folders
    std::optional<uint32_t> uid;   // default: the holding folder's owner
    std::optional<uint32_t> gid;   // default: the holding folder's group
    bool locked = false;
};

class MacDisk {
public:
    explicit MacDisk(Machine& machine);
    ~MacDisk();
    MacDisk(const MacDisk&) = delete;
    MacDisk& operator=(const MacDisk&) = delete;

    static constexpr size_t kMaxPath = 1024, kMaxName = 255;
    static constexpr int kMaxLinks = 32;

    MacVolume Startup() const;
    std::vector<MacVolume> Volumes() const;
    std::optional<MacVolume> Volume(int16_t refNum) const;
    // Mounts a volume at /Volumes/<name> over a host folder (relative: under the machine's root;
    // created when missing); its root belongs to the console user.
    MacVolume Mount(const std::string& name, std::filesystem::path hostFolder, std::string bsdName = {});
    bool Unmount(std::string_view name);
    // Gives a mounted volume a new name, and so the new mount path /Volumes/<newName>; false when
    // it is not mounted or the new name is taken.
    bool RenameVolume(std::string_view name, const std::string& newName);
    // Mount, Unmount and RenameVolume announce DevicesChanged through the machine's SystemEvents.

    // Resolves a path for a caller: a relative path from `cwd`; the last component's link only
    // with Follow::Last (a path ending in "/" always follows it).
    MacPath Resolve(std::string_view path, const MacCredentials& who, Follow follow, std::string_view cwd = "/") const;
    // Whether a caller may read, write or search/run a node (kMacRead | kMacWrite | kMacExecute).
    static bool Allowed(const MacNode& node, const MacCredentials& who, int want);

    // The node at a host path (never followed), and the names in a host folder.
    std::optional<MacNode> NodeAt(const std::filesystem::path& host) const;
    std::vector<std::string> Entries(const std::filesystem::path& folderHost) const;
    // Counts the changes of a folder's entries made through the machine (creations, removals, renames).
    uint64_t ChangeCount(const std::filesystem::path& folderHost) const;
    // Nodes by identity, for the File Manager's references: remembered paths of resolved nodes,
    // until a node is removed.
    void Remember(const MacPath& path);
    std::optional<std::string> PathOfNode(uint32_t device, uint64_t ino) const;

    // The system calls' work on the machine's disks: 0 or an errno value.
    int MakeFolder(std::string_view path, uint32_t mode, const MacCredentials& who, uint32_t umask,
                   std::string_view cwd = "/");
    int MakeLink(std::string_view target, std::string_view path, const MacCredentials& who, std::string_view cwd = "/");
    // mkfifo(2): a named pipe with the mode under the umask (EEXIST for anything already there).
    int MakeFifo(std::string_view path, uint32_t mode, const MacCredentials& who, uint32_t umask,
                 std::string_view cwd = "/");
    int ReadLink(std::string_view path, std::string& target, const MacCredentials& who, std::string_view cwd = "/") const;
    int Unlink(std::string_view path, const MacCredentials& who, std::string_view cwd = "/");
    int RemoveFolder(std::string_view path, const MacCredentials& who, std::string_view cwd = "/");
    // A file, a link (not what it points at) or a whole folder with everything in it; stops at the
    // first failure.
    int RemoveTree(std::string_view path, const MacCredentials& who, std::string_view cwd = "/");
    int Rename(std::string_view from, std::string_view to, const MacCredentials& who, std::string_view cwd = "/");
    int ChangeMode(const MacPath& path, uint32_t mode, const MacCredentials& who);
    int SetLocked(const MacPath& path, bool locked, const MacCredentials& who);
    // open(2): flags and mode as the C library has them; the file or an errno value. A named pipe
    // is opened by the opener the machine's processes set (they keep its two ends and may wait for
    // the other end); without one, ENXIO.
    std::pair<int, std::shared_ptr<MacOpenFile>> Open(std::string_view path, int flags, uint32_t mode,
                                                      const MacCredentials& who, uint32_t umask,
                                                      std::string_view cwd = "/");
    // Copies a file, link or folder tree into a folder under a new name; the copy belongs to the
    // caller and keeps the modes, the lock and the times. EEXIST when the name is taken.
    int Copy(const MacPath& from, const MacPath& toFolder, std::string_view name, const MacCredentials& who);

    // Devices under /dev: a name and what opening it gives.
    void AddDevice(std::string name, std::function<std::shared_ptr<MacOpenFile>(int flags)> open);
    // Opens a named pipe's node (as resolved) with open(2)'s flags: the file or an errno value.
    using FifoOpener = std::function<std::pair<int, std::shared_ptr<MacOpenFile>>(const MacNode& node, int flags)>;
    void SetFifoOpener(FifoOpener open);

    // Helpers for tests and scenarios: folders are made as needed, nothing is checked.
    std::filesystem::path WriteFile(std::string_view path, std::string_view bytes, const MacNodeOptions& options = {});
    std::filesystem::path CreateFolder(std::string_view path, const MacNodeOptions& options = {});
    void CreateLink(std::string_view path, std::string_view target, const MacNodeOptions& options = {});
    std::optional<std::string> ReadFile(std::string_view path) const;
    // The node at a path (links followed except the last), or nothing.
    std::optional<MacNode> Node(std::string_view path) const;
    // Changes the mode, owner or lock of an existing node (the options given).
    void SetNode(std::string_view path, const MacNodeOptions& options);

    // Used by open files: their bytes changed now.
    void Touched(dev_t hostDevice, ino_t hostIno);
    MacNode NodeFromStat(const struct stat& info, const std::filesystem::path& host) const;
    int ChangeModeOf(dev_t hostDevice, ino_t hostIno, uint32_t currentUid, bool locked, uint32_t mode,
                     const MacCredentials& who);
    // chown(2): root gives a node to anyone; its owner may only give it to one of their groups.
    // kKeepId leaves an id as it is.
    static constexpr uint32_t kKeepId = UINT32_MAX;
    int ChangeOwnerOf(dev_t hostDevice, ino_t hostIno, const MacNode& node, uint32_t uid, uint32_t gid,
                      const MacCredentials& who);

private:
    struct Kept {
        uint32_t mode = 0;  // permission bits only
        uint32_t uid = 0, gid = 0;
        bool locked = false;
        uint64_t created = 0, modified = 0;
    };
    using Key = std::pair<uint64_t, uint64_t>;  // the host's device and inode

    uint64_t Now() const;
    uint32_t VolumeDeviceOf(const std::filesystem::path& host) const;
    std::optional<std::string> FindEntry(const std::filesystem::path& folder, std::string_view name) const;
    MacPath ResolveAs(std::string_view path, Follow follow) const;  // as root, for the helpers
    MacCredentials Root() const;
    void Keep(const std::filesystem::path& host, const Kept& kept);
    // Makes a host object with `make` (answers 0 or an errno value) and keeps its record in one
    // step to every other thread, as the real call is atomic: a lookup that meets the new object
    // waits for its owner and mode instead of seeing the host's.
    int MakeKept(const std::filesystem::path& host, const Kept& kept, const std::function<int()>& make);
    // Makes a node where the path names nothing yet (a folder, a link, a named pipe): `make` makes
    // the host object (0 or an errno value), owned by the caller with the holding folder's group.
    int MakeNode(std::string_view path, uint32_t mode, const MacCredentials& who, std::string_view cwd,
                 const std::function<int(const std::filesystem::path&)>& make);
    void Forget(const std::filesystem::path& host);
    void Changed(const std::filesystem::path& folderHost);
    int CheckRemovable(const MacPath& path, const MacCredentials& who) const;
    int RemoveNode(std::string_view path, const MacCredentials& who, std::string_view cwd, bool folder);
    void PlaceNode(const MacPath& where, uint32_t type, const MacNodeOptions& options);

    Machine& machine_;
    mutable std::mutex mutex_;
    std::vector<MacVolume> volumes_;  // the start-up volume first
    std::map<Key, Kept> kept_;
    std::map<Key, uint64_t> changes_;
    std::map<std::pair<uint32_t, uint64_t>, std::string> remembered_;
    std::map<std::string, std::function<std::shared_ptr<MacOpenFile>(int)>> devices_;
    FifoOpener fifoOpener_;
};

}  // namespace sim
