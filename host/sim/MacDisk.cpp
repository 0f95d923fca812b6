/*
 * Simulates a Mac file system on top of host folders, where each volume is a host folder: the
 * startup volume is always first in volumes_, and mounted volumes appear under /Volumes. Resolve
 * turns a machine path into a MacPath by walking it one component at a time, following machine
 * links and checking search permission on each folder; the operations that create, remove, rename,
 * open and copy all call it first and then act on the host. The machine's mode bits, owner, group,
 * lock and times are kept in kept_, keyed by host device and inode, and NodeFromStat lays them
 * over the host's stat. Changed bumps a per-folder change count, and remembered_ maps node
 * identities back to machine paths. mutex_ guards all of this shared state, and the open-file
 * classes send mode, owner and write-time updates back through the disk.
 */
#include "host/sim/MacDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "host/sim/HostEntries.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacLayout.h"
#include "host/sim/MacOpenFile.h"
#include "host/sim/MacRandom.h"
#include "host/sim/Machine.h"
#include "host/sim/SystemEvents.h"

namespace sim {

namespace fs = std::filesystem;

// True for the primary group or for any supplementary group.
bool MacCredentials::InGroup(uint32_t group) const {
    return gid == group || std::find(groups.begin(), groups.end(), group) != groups.end();
}

// Type bits come from the host's own type via NodeFromStat, so a host directory, symlink, regular
// file or named pipe gives the matching machine type.
bool MacNode::IsFolder() const { return (mode & S_IFMT) == S_IFDIR; }
bool MacNode::IsLink() const { return (mode & S_IFMT) == S_IFLNK; }
bool MacNode::IsFile() const { return (mode & S_IFMT) == S_IFREG; }
bool MacNode::IsFifo() const { return (mode & S_IFMT) == S_IFIFO; }

namespace {

// A link's text on the host: one name that cannot leave its folder, so that nothing on the host
// ever follows a machine link to a host file.
constexpr std::string_view kLinkPrefix = "mac-link:";

// Escapes '%' as well as '/' so that decoding is exact; for example "/usr/bin" becomes
// "mac-link:%2Fusr%2Fbin" and "a%2F" becomes "mac-link:a%252F".
std::string EncodeLink(std::string_view target) {
    std::string out(kLinkPrefix);
    for (char c : target) {
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else
            out += c;
    }
    return out;
}

// Reads left to right, consuming three characters per escape: "%252F" yields "%", then "2F" is
// copied plainly, giving back "%2F". Any other '%' is copied as is.
std::string DecodeLink(std::string_view text) {
    if (text.substr(0, kLinkPrefix.size()) != kLinkPrefix) return std::string(text);  // made on the host
    text.remove_prefix(kLinkPrefix.size());
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && text.substr(i, 3) == "%2F") {
            out += '/';
            i += 2;
        } else if (text[i] == '%' && text.substr(i, 3) == "%25") {
            out += '%';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Returns nullopt when the host entry is not a symlink or cannot be read.
std::optional<std::string> ReadHostLink(const fs::path& host) {
    std::error_code error;
    fs::path text = fs::read_symlink(host, error);
    if (error) return std::nullopt;
    return DecodeLink(text.string());
}

// Folds ASCII letters only, so bytes outside A-Z must match exactly.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Fold(x) == Fold(y); });
}

std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = Fold(c);
    return folded;
}

// Empty pieces are dropped, so "/a//b/" gives {"a","b"} and "/" gives none. "." and ".." are kept
// for Resolve to handle.
std::vector<std::string> Components(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Gives 100-nanosecond ticks since 1601. For example, tv_sec 0 and tv_nsec 0 give
// 116444736000000000.
uint64_t HostFileTime(const struct timespec& t) {
    constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
    return static_cast<uint64_t>((t.tv_sec + kSecondsFrom1601To1970) * 10000000LL + t.tv_nsec / 100);
}

// Trailing slashes are ignored first: "/a/b/" gives "/a", "/a" gives "/", "/" gives "/", and a
// bare "a" gives ".".
std::string ParentText(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return ".";
    return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

// A node of a volume open over a host descriptor: its node and mode go through the disk.
class HostNodeFile : public MacOpenFile {
public:
    // Records the host device and inode at open time. They key kept_ from then on, so mode changes
    // and write times still reach the node after it is renamed.
    HostNodeFile(MacDisk& disk, int fd, int flags, fs::path host)
        : MacOpenFile(flags), disk_(disk), fd_(fd), host_(std::move(host)) {
        struct stat info {};
        ::fstat(fd_, &info);
        device_ = info.st_dev;
        ino_ = info.st_ino;
    }
    // The object owns the descriptor; it is closed when the last shared reference goes.
    ~HostNodeFile() override { ::close(fd_); }

    // Stats through the descriptor, so this still works after the name is renamed or removed.
    // host_ is used only to choose the volume device.
    int Stat(MacNode& node) const override {
        struct stat info {};
        if (::fstat(fd_, &info) != 0) return errno;
        node = disk_.NodeFromStat(info, host_);
        return 0;
    }
    // Checks against the current owner and lock. ChangeModeOf returns ENOENT unless the node is
    // already kept, which Disk::Open ensures for regular files.
    int ChangeMode(uint32_t mode, const MacCredentials& who) override {
        MacNode node;
        if (int error = Stat(node)) return error;
        return disk_.ChangeModeOf(device_, ino_, node.uid, node.locked, mode, who);
    }
    int ChangeOwner(uint32_t uid, uint32_t gid, const MacCredentials& who) override {
        MacNode node;
        if (int error = Stat(node)) return error;
        return disk_.ChangeOwnerOf(device_, ino_, node, uid, gid, who);
    }
    // On Linux, the /proc/self/fd link gives the current host path after renames. When it cannot
    // be read, the path at open time is returned.
    std::optional<fs::path> HostPath() const override {
        std::error_code error;
        fs::path now = fs::read_symlink("/proc/self/fd/" + std::to_string(fd_), error);
        if (error) return host_;
        return now;
    }

protected:
    MacDisk& disk_;
    const int fd_;
    const fs::path host_;
    // The host identity that keys kept_; it is set once in the constructor.
    dev_t device_ = 0;
    ino_t ino_ = 0;
};

// An ordinary file.
class RegularFile : public HostNodeFile {
public:
    using HostNodeFile::HostNodeFile;

    // Errors come back as negative errno values. A handle opened write-only gets -EBADF.
    int64_t Read(void* buffer, size_t size) override {
        if (!CanRead()) return -EBADF;
        ssize_t count = ::read(fd_, buffer, size);
        return count < 0 ? -errno : count;
    }
    // Only a successful write refreshes the kept modified time.
    int64_t Write(const void* data, size_t size) override {
        if (!CanWrite()) return -EBADF;
        ssize_t count = ::write(fd_, data, size);
        if (count < 0) return -errno;
        disk_.Touched(device_, ino_);
        return count;
    }
    int64_t Seek(int64_t offset, int whence) override {
        off_t at = ::lseek(fd_, offset, whence);
        return at < 0 ? -errno : at;
    }
};

// A folder opened for reading (to change its mode, or to sync it).
class FolderFile : public HostNodeFile {
public:
    FolderFile(MacDisk& disk, int fd, fs::path host) : HostNodeFile(disk, fd, O_RDONLY, std::move(host)) {}
    int64_t Read(void*, size_t) override { return -EISDIR; }
};

// /dev/null: reads end at once, writes vanish.
class NullDevice : public MacOpenFile {
public:
    explicit NullDevice(int flags) : MacOpenFile(flags) {}
    // Reads always report end of file. Writes report the whole size as written, yet keep nothing.
    int64_t Read(void*, size_t) override { return CanRead() ? 0 : -EBADF; }
    int64_t Write(const void*, size_t size) override { return CanWrite() ? static_cast<int64_t>(size) : -EBADF; }
    int64_t Seek(int64_t, int) override { return 0; }
    // Resolve also uses this to fill in every device node, and then replaces special with the
    // device's own name.
    int Stat(MacNode& node) const override {
        node = MacNode{};
        node.mode = S_IFCHR | 0666;
        node.special = "null";
        return 0;
    }
};

}  // namespace

// The startup volume must be in volumes_ before anything else, because Startup() and Resolve read
// volumes_.front(). The layout runs last, since it is handed this disk and the machine's identity.
MacDisk::MacDisk(Machine& machine) : machine_(machine) {
    MacVolume startup;
    startup.name = "Macintosh HD";
    startup.host = machine.root() / "Macintosh HD";
    startup.mountPoint = "/";
    startup.refNum = -100;
    startup.device = 0x0E000002;
    startup.bsdName = "disk0s2";
    fs::create_directories(startup.host);
    volumes_.push_back(startup);
    devices_["null"] = [](int flags) { return std::make_shared<NullDevice>(flags); };
    devices_["urandom"] = [&machine](int flags) { return MacRandom::OpenDevice(machine, flags); };
    LayOutMacDisk(*this, machine, machine.State<MacIdentity>());
}

MacDisk::~MacDisk() = default;

uint64_t MacDisk::Now() const { return machine_.clock().UtcFileTime(); }

// The front entry is never removed: Unmount and RenameVolume search only from begin()+1.
MacVolume MacDisk::Startup() const {
    std::lock_guard lock(mutex_);
    return volumes_.front();
}

std::vector<MacVolume> MacDisk::Volumes() const {
    std::lock_guard lock(mutex_);
    return volumes_;
}

std::optional<MacVolume> MacDisk::Volume(int16_t refNum) const {
    std::lock_guard lock(mutex_);
    for (const MacVolume& volume : volumes_)
        if (volume.refNum == refNum) return volume;
    return std::nullopt;
}

// A relative host folder is placed under the machine root. refNum goes one below the lowest in
// use, starting from -101, and device goes one above the highest, at least 0x01000003. With only
// the startup volume (-100, 0x0E000002), the new volume gets -101, 0x0E000003 and, when no bsdName
// is given, "disk2s1".
MacVolume MacDisk::Mount(const std::string& name, fs::path hostFolder, std::string bsdName) {
    if (hostFolder.is_relative()) hostFolder = machine_.root() / hostFolder;
    fs::create_directories(hostFolder);
    MacVolume volume;
    {
        std::lock_guard lock(mutex_);
        int16_t refNum = -101;
        uint32_t device = 0x01000003;
        for (const MacVolume& v : volumes_) {
            refNum = std::min<int16_t>(refNum, static_cast<int16_t>(v.refNum - 1));
            device = std::max(device, v.device + 1);
        }
        volume = MacVolume{name, hostFolder, "/Volumes/" + name, refNum, device,
                           bsdName.empty() ? "disk" + std::to_string(volumes_.size() + 1) + "s1" : std::move(bsdName)};
        volumes_.push_back(volume);
    }
    // The mount point, as the system makes it in /Volumes while the volume is mounted.
    std::error_code ignored;
    fs::create_directory(Startup().host / "Volumes" / name, ignored);
    const MacUser& owner = machine_.State<MacIdentity>().Console();
    SetNode(volume.mountPoint, MacNodeOptions{0755, owner.uid, owner.gid});
    machine_.State<SystemEvents>().Raise(SystemEvent::DevicesChanged);
    return volume;
}

// The name matches without regard to case, and the startup volume can never match. fs::remove
// takes the mount-point folder away only if it is empty.
bool MacDisk::Unmount(std::string_view name) {
    std::string mountPoint;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(volumes_.begin() + 1, volumes_.end(), [&](const MacVolume& v) { return SameName(v.name, name); });
        if (it == volumes_.end()) return false;
        mountPoint = it->name;
        volumes_.erase(it);
    }
    std::error_code ignored;
    fs::remove(Startup().host / "Volumes" / mountPoint, ignored);
    machine_.State<SystemEvents>().Raise(SystemEvent::DevicesChanged);
    return true;
}

// The volume's own entry is left out of the check for a clash, so changing only the case of its
// name is allowed.
bool MacDisk::RenameVolume(std::string_view name, const std::string& newName) {
    if (newName.empty() || newName.find('/') != std::string::npos) return false;
    std::string oldName;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(volumes_.begin() + 1, volumes_.end(), [&](const MacVolume& v) { return SameName(v.name, name); });
        if (it == volumes_.end()) return false;
        bool taken = std::any_of(volumes_.begin() + 1, volumes_.end(), [&](const MacVolume& v) {
            return &v != &*it && SameName(v.name, newName);
        });
        if (taken) return false;
        oldName = it->name;
        it->name = newName;
        it->mountPoint = "/Volumes/" + newName;
    }
    std::error_code ignored;
    fs::rename(Startup().host / "Volumes" / oldName, Startup().host / "Volumes" / newName, ignored);
    machine_.State<SystemEvents>().Raise(SystemEvent::DevicesChanged);
    return true;
}

// Picks the volume whose host folder is the longest prefix ending at a component boundary. If the
// hosts are /r/HD and /r/HD/Vol, then /r/HD/Vol/x belongs to Vol, while /r/HD/Volx belongs to HD.
// With no match, the startup volume is used.
uint32_t MacDisk::VolumeDeviceOf(const fs::path& host) const {
    std::string text = host.string();
    std::lock_guard lock(mutex_);
    const MacVolume* best = &volumes_.front();
    size_t bestLength = 0;
    for (const MacVolume& volume : volumes_) {
        std::string base = volume.host.string();
        bool under = text == base || (text.size() > base.size() && text.compare(0, base.size(), base) == 0 &&
                                      text[base.size()] == '/');
        if (under && base.size() >= bestLength) {
            best = &volume;
            bestLength = base.size();
        }
    }
    return best->device;
}

// Inode, link count and size always come from the host. A kept node supplies its mode bits, owner,
// lock and times. An unkept node shows the host's permission bits (0755 for links), its mtime as
// both times, and MacNode's default owner. VolumeDeviceOf is called before the lock because it
// takes mutex_ itself.
MacNode MacDisk::NodeFromStat(const struct stat& info, const fs::path& host) const {
    MacNode node;
    node.device = VolumeDeviceOf(host);
    node.ino = info.st_ino;
    node.links = static_cast<uint32_t>(info.st_nlink);
    node.size = static_cast<uint64_t>(info.st_size);
    uint32_t type = info.st_mode & S_IFMT;
    std::lock_guard lock(mutex_);
    auto it = kept_.find(Key(info.st_dev, info.st_ino));
    if (it != kept_.end()) {
        node.mode = type | it->second.mode;
        node.uid = it->second.uid;
        node.gid = it->second.gid;
        node.locked = it->second.locked;
        node.created = it->second.created;
        node.modified = it->second.modified;
    } else {
        node.mode = type | (type == S_IFLNK ? 0755u : (info.st_mode & 07777u));
        node.created = node.modified = HostFileTime(info.st_mtim);
    }
    return node;
}

// Uses lstat, so a host symlink is described as itself. An empty path gives nullopt.
std::optional<MacNode> MacDisk::NodeAt(const fs::path& host) const {
    struct stat info {};
    if (host.empty() || ::lstat(host.c_str(), &info) != 0) return std::nullopt;
    return NodeFromStat(info, host);
}

// A listing error ends the scan quietly. Names are sorted by their folded form, and ties are
// broken by exact bytes, so "A" comes before "a" and both come before "b".
std::vector<std::string> MacDisk::Entries(const fs::path& folderHost) const {
    std::vector<std::string> names;
    std::error_code error;
    for (auto it = fs::directory_iterator(folderHost, error); !error && it != fs::directory_iterator();
         it.increment(error))
        names.push_back(it->path().filename().string());
    // The catalog keeps names in order, without regard to case.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string fa = FoldName(a), fb = FoldName(b);
        return fa != fb ? fa < fb : a < b;
    });
    return names;
}

// A missing folder, or one that has never changed, gives 0.
uint64_t MacDisk::ChangeCount(const fs::path& folderHost) const {
    struct stat info {};
    if (::lstat(folderHost.c_str(), &info) != 0) return 0;
    std::lock_guard lock(mutex_);
    auto it = changes_.find(Key(info.st_dev, info.st_ino));
    return it == changes_.end() ? 0 : it->second;
}

// Also refreshes the folder's kept modified time, so a folder's time follows the entries added,
// removed or renamed in it.
void MacDisk::Changed(const fs::path& folderHost) {
    struct stat info {};
    if (::lstat(folderHost.c_str(), &info) != 0) return;
    std::lock_guard lock(mutex_);
    ++changes_[Key(info.st_dev, info.st_ino)];
    auto it = kept_.find(Key(info.st_dev, info.st_ino));
    if (it != kept_.end()) it->second.modified = Now();
}

// Maps a node's machine identity (volume device and host inode) to its path. Rename rewrites these
// paths and Forget drops them.
void MacDisk::Remember(const MacPath& path) {
    if (!path.exists) return;
    std::lock_guard lock(mutex_);
    remembered_[{path.node.device, path.node.ino}] = path.path;
}

std::optional<std::string> MacDisk::PathOfNode(uint32_t device, uint64_t ino) const {
    std::lock_guard lock(mutex_);
    auto it = remembered_.find({device, ino});
    if (it == remembered_.end()) return std::nullopt;
    return it->second;
}

void MacDisk::Keep(const fs::path& host, const Kept& kept) {
    MakeKept(host, kept, [] { return 0; });
}

// make runs while mutex_ is held. A NodeFromStat on the new node therefore waits until its kept
// entry is in place, instead of showing the host's mode and owner. make must not call methods that
// lock. When make fails, nothing is kept.
int MacDisk::MakeKept(const fs::path& host, const Kept& kept, const std::function<int()>& make) {
    std::lock_guard lock(mutex_);
    if (int error = make()) return error;
    struct stat info {};
    if (::lstat(host.c_str(), &info) == 0) kept_[Key(info.st_dev, info.st_ino)] = kept;
    return 0;
}

// Must run before the host entry is removed; afterwards lstat can no longer find the inode to
// erase.
void MacDisk::Forget(const fs::path& host) {
    struct stat info {};
    if (::lstat(host.c_str(), &info) != 0) return;
    const uint32_t device = VolumeDeviceOf(host);
    std::lock_guard lock(mutex_);
    // A node with other names (hard links) keeps what is known of it. A node that goes leaves no
    // remembered path behind: a program that writes and deletes a file again and again must not
    // make the machine grow with every host inode it used.
    if (info.st_nlink > 1 && !S_ISDIR(info.st_mode)) return;
    kept_.erase(Key(info.st_dev, info.st_ino));
    remembered_.erase({device, static_cast<uint64_t>(info.st_ino)});
}

void MacDisk::Touched(dev_t hostDevice, ino_t hostIno) {
    std::lock_guard lock(mutex_);
    auto it = kept_.find(Key(hostDevice, hostIno));
    if (it != kept_.end()) it->second.modified = Now();
}

// Only root or the current owner may change the mode, and a locked node refuses even root. Only
// the 07777 bits are stored; the type bits come from the host.
int MacDisk::ChangeModeOf(dev_t hostDevice, ino_t hostIno, uint32_t currentUid, bool locked, uint32_t mode,
                          const MacCredentials& who) {
    if (!who.IsRoot() && who.uid != currentUid) return EPERM;
    if (locked) return EPERM;
    std::lock_guard lock(mutex_);
    auto it = kept_.find(Key(hostDevice, hostIno));
    if (it == kept_.end()) return ENOENT;
    it->second.mode = mode & 07777;
    return 0;
}

// kKeepId leaves that id unchanged. A non-root caller must own the node, may set uid only to the
// current owner, and may set gid only to a group it is in. For example, uid 501 in group 20 may
// set (kKeepId, 20) but not uid 0.
int MacDisk::ChangeOwnerOf(dev_t hostDevice, ino_t hostIno, const MacNode& node, uint32_t uid, uint32_t gid,
                           const MacCredentials& who) {
    if (node.locked) return EPERM;
    if (!who.IsRoot()) {
        if (who.uid != node.uid || (uid != kKeepId && uid != node.uid)) return EPERM;
        if (gid != kKeepId && !who.InGroup(gid)) return EPERM;
    }
    std::lock_guard lock(mutex_);
    auto it = kept_.find(Key(hostDevice, hostIno));
    if (it == kept_.end()) return ENOENT;
    if (uid != kKeepId) it->second.uid = uid;
    if (gid != kKeepId) it->second.gid = gid;
    return 0;
}

// Root may always read and write; it may execute only a folder or a node with some x bit. Other
// callers get exactly one class with no fallback. With mode 0640, a group member who is not the
// owner gets 064>>... that is, bits 4: read passes and write fails.
bool MacDisk::Allowed(const MacNode& node, const MacCredentials& who, int want) {
    if (who.IsRoot()) return !(want & kMacExecute) || node.IsFolder() || (node.mode & 0111) != 0;
    uint32_t bits = node.uid == who.uid ? node.mode >> 6 : who.InGroup(node.gid) ? node.mode >> 3 : node.mode;
    return (static_cast<int>(bits & 7) & want) == want;
}

// Tries the exact name first with one lstat, then a case-blind scan. The stored spelling is
// returned, so later host paths use the real name.
std::optional<std::string> MacDisk::FindEntry(const fs::path& folder, std::string_view name) const {
    struct stat info {};
    if (::lstat((folder / std::string(name)).c_str(), &info) == 0) return std::string(name);
    return FindHostEntry(folder, name, &SameName);
}

// pending is a stack of components with the next one at the back, and stack holds the folders
// walked so far. A relative path pushes cwd after its own text, so cwd's components pop first. A
// link's target is pushed in place of the link, which is never put on stack, so a ".." in it
// starts from the link's folder. ".." at the root stays at the root.
MacPath MacDisk::Resolve(std::string_view text, const MacCredentials& who, Follow follow, std::string_view cwd) const {
    MacPath result;
    if (text.empty()) {
        result.error = ENOENT;
        return result;
    }
    if (text.size() >= kMaxPath) {
        result.error = ENAMETOOLONG;
        return result;
    }
    // A trailing slash means the final link is followed, and the result must be a folder.
    const bool mustBeFolder = text.back() == '/';
    if (mustBeFolder) follow = Follow::Last;

    // host is empty for a device step; special holds the device's name.
    struct Step {
        std::string name;
        fs::path host;
        int16_t volume;
        std::string special;
    };
    const MacVolume startup = Startup();
    std::vector<Step> stack;
    std::vector<std::string> pending;  // in reverse: the next component at the back
    auto push = [&](std::string_view path) {
        auto parts = Components(path);
        pending.insert(pending.end(), parts.rbegin(), parts.rend());
    };
    push(text);
    if (text[0] != '/') push(cwd);  // the current folder's components come first
    // joined(n) gives the machine path of the first n steps, and "/" for none.
    auto joined = [&](size_t count) {
        std::string path;
        for (size_t i = 0; i < count; ++i) path += "/" + stack[i].name;
        return path.empty() ? std::string("/") : path;
    };
    auto folderHost = [&]() { return stack.empty() ? startup.host : stack.back().host; };
    auto volumeNow = [&]() { return stack.empty() ? startup.refNum : stack.back().volume; };

    // Counts across the whole walk, so links that lead to links also reach kMaxLinks.
    int links = 0;
    while (!pending.empty()) {
        std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            if (!stack.empty()) stack.pop_back();
            continue;
        }
        if (name.size() > kMaxName) {
            result.error = ENAMETOOLONG;
            return result;
        }
        // Worked out afresh each time, since a link's target may add components after this one.
        const bool last = pending.empty();
        if (!stack.empty() && !stack.back().special.empty()) {
            result.error = ENOTDIR;
            return result;
        }
        // Every component needs search permission on the folder that holds it, checked against
        // that folder's machine mode.
        fs::path here = folderHost();
        auto folderNode = NodeAt(here);
        if (!folderNode || !folderNode->IsFolder()) {
            result.error = ENOTDIR;
            return result;
        }
        if (!Allowed(*folderNode, who, kMacExecute)) {
            result.error = EACCES;
            return result;
        }
        const std::string folderPath = joined(stack.size());
        // A mounted volume's name wins over any host entry in /Volumes. Its step carries the
        // volume's host folder and refNum, so the walk goes on inside the volume.
        if (folderPath == "/Volumes") {
            std::optional<MacVolume> mounted;
            {
                std::lock_guard lock(mutex_);
                for (size_t i = 1; i < volumes_.size(); ++i)
                    if (SameName(volumes_[i].name, name)) mounted = volumes_[i];
            }
            if (mounted) {
                stack.push_back({mounted->name, mounted->host, mounted->refNum, {}});
                continue;
            }
        }
        // Device names match without regard to case and give a step with no host. With no match,
        // the walk falls through to real entries in /dev.
        if (folderPath == "/dev") {
            std::lock_guard lock(mutex_);
            for (auto& [device, open] : devices_)
                if (SameName(device, name)) stack.push_back({device, {}, volumeNow(), device});
            if (!stack.empty() && !stack.back().special.empty()) continue;
        }
        auto found = FindEntry(here, name);
        // A missing middle component is ENOENT. A missing last component is no error: the result
        // has exists false, with the would-be path and its folder's details filled in for callers
        // that create it.
        if (!found) {
            if (!last) {
                result.error = ENOENT;
                return result;
            }
            result.path = (folderPath == "/" ? "" : folderPath) + "/" + name;
            result.host = here / name;
            result.folderPath = folderPath;
            result.folderHost = here;
            result.folder = *folderNode;
            result.name = name;
            result.volume = volumeNow();
            return result;
        }
        fs::path host = here / *found;
        auto node = NodeAt(host);
        // Links are always followed in the middle of a path, but at the end only with
        // Follow::Last.
        if (node && node->IsLink() && (!last || follow == Follow::Last)) {
            if (++links > kMaxLinks) {
                result.error = ELOOP;
                return result;
            }
            auto target = ReadHostLink(host);
            if (!target || target->empty()) {
                result.error = ENOENT;
                return result;
            }
            // An absolute target restarts from the root. A relative one resolves from the link's
            // folder, which is still on top of stack.
            if ((*target)[0] == '/') stack.clear();
            push(*target);
            continue;
        }
        // When lstat fails here, node is empty and the step is still pushed; the next component
        // then finds no folder and gives ENOTDIR.
        if (!last && node && !node->IsFolder()) {
            result.error = ENOTDIR;
            return result;
        }
        // The stored spelling is pushed, so result.path shows the name's real case.
        stack.push_back({*found, host, volumeNow(), {}});
    }

    result.exists = true;
    result.path = joined(stack.size());
    result.host = folderHost();
    result.volume = volumeNow();
    result.name = stack.empty() ? "/" : stack.back().name;
    result.folderPath = stack.empty() ? "/" : joined(stack.size() - 1);
    // For /Volumes/X, this is the startup volume's Volumes folder and not X's own host.
    result.folderHost = stack.size() >= 2 ? stack[stack.size() - 2].host : startup.host;
    if (auto folder = NodeAt(result.folderHost)) result.folder = *folder;
    // The host path is cleared for devices, so host calls and SetNode cannot act on them.
    if (!stack.empty() && !stack.back().special.empty()) {
        NullDevice(O_RDONLY).Stat(result.node);
        result.node.special = stack.back().special;
        result.node.device = startup.device;
        result.host.clear();
    } else if (auto node = NodeAt(result.host)) {
        result.node = *node;
    } else {
        result.error = ENOENT;
        result.exists = false;
        return result;
    }
    if (mustBeFolder && !result.node.IsFolder()) {
        result.error = ENOTDIR;
        result.exists = false;
    }
    return result;
}

// Follow::NotLast means an existing final link counts as existing, giving EEXIST. The new node is
// owned by the caller and takes the group of its folder. make chooses the host's own permission
// bits separately.
int MacDisk::MakeNode(std::string_view path, uint32_t mode, const MacCredentials& who, std::string_view cwd,
                      const std::function<int(const fs::path&)>& make) {
    MacPath where = Resolve(path, who, Follow::NotLast, cwd);
    if (!where) return where.error;
    if (where.exists) return EEXIST;
    if (!Allowed(where.folder, who, kMacWrite | kMacExecute)) return EACCES;
    uint64_t now = Now();
    int failed = MakeKept(where.host, Kept{mode & 07777, who.uid, where.folder.gid, false, now, now},
                          [&] { return make(where.host); });
    if (failed) return failed;
    Changed(where.folderHost);
    return 0;
}

// The host folder is always 0755, so the host can still walk it. The machine mode is mode &
// ~umask: for example, 0777 with umask 022 gives 0755.
int MacDisk::MakeFolder(std::string_view path, uint32_t mode, const MacCredentials& who, uint32_t umask,
                        std::string_view cwd) {
    return MakeNode(path, mode & ~umask, who, cwd,
                    [](const fs::path& host) { return ::mkdir(host.c_str(), 0755) == 0 ? 0 : errno; });
}

// The target is stored encoded and is not resolved, so it may name nothing.
int MacDisk::MakeLink(std::string_view target, std::string_view path, const MacCredentials& who, std::string_view cwd) {
    if (target.empty()) return ENOENT;
    if (target.size() >= kMaxPath) return ENAMETOOLONG;
    return MakeNode(path, 0755, who, cwd, [&](const fs::path& host) {
        std::error_code error;
        fs::create_symlink(EncodeLink(target), host, error);
        return error.value();
    });
}

int MacDisk::MakeFifo(std::string_view path, uint32_t mode, const MacCredentials& who, uint32_t umask,
                      std::string_view cwd) {
    // The host's named pipe gives the node its type; nothing on the host ever opens it.
    return MakeNode(path, mode & ~umask, who, cwd,
                    [](const fs::path& host) { return ::mkfifo(host.c_str(), 0600) == 0 ? 0 : errno; });
}

// Does not follow the final link, so the link itself is examined. EINVAL for any other kind of
// node; the text returned is decoded.
int MacDisk::ReadLink(std::string_view path, std::string& target, const MacCredentials& who, std::string_view cwd) const {
    MacPath where = Resolve(path, who, Follow::NotLast, cwd);
    if (!where) return where.error;
    if (!where.exists) return ENOENT;
    if (!where.node.IsLink()) return EINVAL;
    auto text = ReadHostLink(where.host);
    if (!text) return EIO;
    target = *text;
    return 0;
}

// Needs write and search on the containing folder. A locked entry refuses even root.
int MacDisk::CheckRemovable(const MacPath& path, const MacCredentials& who) const {
    if (!Allowed(path.folder, who, kMacWrite | kMacExecute)) return EACCES;
    // In a sticky folder only the owner of the entry or of the folder removes it.
    bool sticky = (path.folder.mode & S_ISVTX) != 0;
    if (sticky && !who.IsRoot() && who.uid != path.node.uid && who.uid != path.folder.uid) return EPERM;
    if (path.node.locked) return EPERM;
    return 0;
}

int MacDisk::Unlink(std::string_view path, const MacCredentials& who, std::string_view cwd) {
    return RemoveNode(path, who, cwd, false);
}

int MacDisk::RemoveFolder(std::string_view path, const MacCredentials& who, std::string_view cwd) {
    return RemoveNode(path, who, cwd, true);
}

// A folder that is some volume's host root gives EBUSY. A folder with any entry gives ENOTEMPTY.
int MacDisk::RemoveNode(std::string_view path, const MacCredentials& who, std::string_view cwd, bool folder) {
    MacPath where = Resolve(path, who, Follow::NotLast, cwd);
    if (!where) return where.error;
    if (!where.exists) return ENOENT;
    if (folder) {
        if (!where.node.IsFolder()) return ENOTDIR;
        for (const MacVolume& volume : Volumes())
            if (volume.host == where.host) return EBUSY;
        if (!Entries(where.host).empty()) return ENOTEMPTY;
    } else {
        if (where.node.IsFolder()) return EPERM;  // unlink leaves folders to rmdir
        // Device nodes cannot be unlinked.
        if (!where.node.special.empty()) return EACCES;
    }
    if (int error = CheckRemovable(where, who)) return error;
    Forget(where.host);
    if ((folder ? ::rmdir(where.host.c_str()) : ::unlink(where.host.c_str())) != 0) return errno;
    Changed(where.folderHost);
    return 0;
}

// Depth first, with absolute child paths so cwd is no longer needed. It stops at the first error
// and leaves whatever was already removed gone. Each folder needs read and search.
int MacDisk::RemoveTree(std::string_view path, const MacCredentials& who, std::string_view cwd) {
    MacPath where = Resolve(path, who, Follow::NotLast, cwd);
    if (!where) return where.error;
    if (!where.exists) return ENOENT;
    if (!where.node.IsFolder()) return Unlink(where.path, who);
    if (!Allowed(where.node, who, kMacRead | kMacExecute)) return EACCES;
    for (const std::string& entry : Entries(where.host))
        if (int error = RemoveTree((where.path == "/" ? "" : where.path) + "/" + entry, who)) return error;
    return RemoveFolder(where.path, who);
}

// Neither end follows a final link, so a link is renamed itself. Volumes are compared by refNum,
// giving EXDEV. The prefix test stops "/a" moving to "/a/b", but "/ab" passes.
int MacDisk::Rename(std::string_view fromText, std::string_view toText, const MacCredentials& who, std::string_view cwd) {
    MacPath from = Resolve(fromText, who, Follow::NotLast, cwd);
    if (!from) return from.error;
    if (!from.exists) return ENOENT;
    MacPath to = Resolve(toText, who, Follow::NotLast, cwd);
    if (!to) return to.error;
    for (const MacVolume& volume : Volumes())
        if (volume.host == from.host) return EBUSY;
    if (from.volume != to.volume) return EXDEV;
    if (from.node.IsFolder() && to.path.compare(0, from.path.size() + 1, from.path + "/") == 0) return EINVAL;
    if (int error = CheckRemovable(from, who)) return error;
    if (!Allowed(to.folder, who, kMacWrite | kMacExecute)) return EACCES;
    if (to.exists) {
        // The target name matched the same node, for example "/x/readme" to "/x/README". given is
        // the last component of the caller's text with trailing slashes dropped, and the host
        // entry is renamed to that spelling. A hard link in another folder is left alone.
        if (to.node.ino == from.node.ino && to.node.device == from.node.device) {
            // The same node: only a change of the name's case does anything.
            std::string given = std::string(toText.substr(0, toText.find_last_not_of('/') + 1));
            given = given.substr(given.find_last_of('/') + 1);
            if (given == from.name || to.folderHost != from.folderHost) return 0;
            fs::path spelt = from.folderHost / given;
            if (::rename(from.host.c_str(), spelt.c_str()) != 0) return errno;
            Changed(from.folderHost);
            return 0;
        }
        // As with rename(2), a folder may replace only an empty folder, and a non-folder may not
        // replace a folder.
        if (from.node.IsFolder()) {
            if (!to.node.IsFolder()) return ENOTDIR;
            if (!Entries(to.host).empty()) return ENOTEMPTY;
        } else if (to.node.IsFolder()) {
            return EISDIR;
        }
        if (int error = CheckRemovable(to, who)) return error;
        Forget(to.host);
    }
    if (::rename(from.host.c_str(), to.host.c_str()) != 0) return errno;
    Changed(from.folderHost);
    Changed(to.folderHost);
    // Rewrites the remembered paths at from.path and below it. For example, moving "/a" to "/b"
    // turns "/a/c" into "/b/c" and leaves "/ab" as it is.
    std::lock_guard lock(mutex_);
    for (auto& [identity, path] : remembered_) {
        if (path == from.path)
            path = to.path;
        else if (path.compare(0, from.path.size() + 1, from.path + "/") == 0)
            path = to.path + path.substr(from.path.size());
    }
    return 0;
}

// Keeps the node with its current values first, since ChangeModeOf finds only kept nodes. Device
// nodes give EPERM.
int MacDisk::ChangeMode(const MacPath& path, uint32_t mode, const MacCredentials& who) {
    if (!path) return path.error;
    if (!path.exists) return ENOENT;
    if (!path.node.special.empty()) return EPERM;
    struct stat info {};
    if (::lstat(path.host.c_str(), &info) != 0) return errno;
    Keep(path.host, Kept{path.node.mode & 07777, path.node.uid, path.node.gid, path.node.locked, path.node.created,
                         path.node.modified});
    return ChangeModeOf(info.st_dev, info.st_ino, path.node.uid, path.node.locked, mode, who);
}

// Only root or the owner may set or clear the lock. There is no check of the current lock, so the
// owner can always unlock.
int MacDisk::SetLocked(const MacPath& path, bool locked, const MacCredentials& who) {
    if (!path) return path.error;
    if (!path.exists) return ENOENT;
    if (!who.IsRoot() && who.uid != path.node.uid) return EPERM;
    Keep(path.host, Kept{path.node.mode & 07777, path.node.uid, path.node.gid, locked, path.node.created,
                         path.node.modified});
    return 0;
}

// O_NOFOLLOW, or O_CREAT with O_EXCL, leaves the final link unfollowed, so an existing link then
// gives ELOOP. The host open never follows symlinks, and O_CREAT and O_TRUNC are added only where
// needed.
std::pair<int, std::shared_ptr<MacOpenFile>> MacDisk::Open(std::string_view path, int flags, uint32_t mode,
                                                           const MacCredentials& who, uint32_t umask,
                                                           std::string_view cwd) {
    const int access = flags & O_ACCMODE;
    const bool writing = access != O_RDONLY, reading = access != O_WRONLY;
    const bool create = flags & O_CREAT, exclusive = (flags & O_CREAT) && (flags & O_EXCL);
    const bool truncate = flags & O_TRUNC;
    Follow follow = (flags & O_NOFOLLOW) || exclusive ? Follow::NotLast : Follow::Last;
    MacPath where = Resolve(path, who, follow, cwd);
    if (!where) return {where.error, nullptr};
    const int hostFlags = access | (flags & O_APPEND) | O_NOFOLLOW | O_CLOEXEC;
    if (!where.exists) {
        if (!create) return {ENOENT, nullptr};
        if (!Allowed(where.folder, who, kMacWrite | kMacExecute)) return {EACCES, nullptr};
        uint64_t now = Now();
        int fd = -1;
        // The host file is 0644. The machine mode is mode & 07777 & ~umask: for example, 0666 with
        // umask 022 gives 0644.
        int error = MakeKept(where.host, Kept{mode & 07777 & ~umask, who.uid, where.folder.gid, false, now, now}, [&] {
            fd = ::open(where.host.c_str(), hostFlags | O_CREAT | O_EXCL, 0644);
            return fd < 0 ? errno : 0;
        });
        if (error) return {error, nullptr};
        Changed(where.folderHost);
        return {0, std::make_shared<RegularFile>(*this, fd, flags, where.host)};
    }
    if (exclusive) return {EEXIST, nullptr};
    if (where.node.IsLink()) return {ELOOP, nullptr};
    // O_TRUNC needs write permission even with O_RDONLY.
    if ((reading && !Allowed(where.node, who, kMacRead)) || ((writing || truncate) && !Allowed(where.node, who, kMacWrite)))
        return {EACCES, nullptr};
    if (!where.node.special.empty()) {
        std::lock_guard lock(mutex_);
        // The name came from devices_ during Resolve.
        return {0, devices_.at(where.node.special)(flags)};
    }
    if (where.node.IsFifo()) {
        FifoOpener open;
        {
            std::lock_guard lock(mutex_);
            open = fifoOpener_;
        }
        // Outside the lock: the open may wait for the pipe's other end.
        if (!open) return {ENXIO, nullptr};
        return open(where.node, flags);
    }
    // Folders open read-only, and only to change their mode or to sync them.
    if (where.node.IsFolder()) {
        if (writing) return {EISDIR, nullptr};
        int fd = ::open(where.host.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return {errno, nullptr};
        return {0, std::make_shared<FolderFile>(*this, fd, where.host)};
    }
    // Root passes Allowed, so this is the check that keeps a locked file from being written or
    // truncated.
    if ((writing || truncate) && where.node.locked) return {EPERM, nullptr};
    int fd = ::open(where.host.c_str(), hostFlags | (truncate ? O_TRUNC : 0));
    if (fd < 0) return {errno, nullptr};
    // Open files change what is kept of their node, so it must be kept from here on.
    Keep(where.host, Kept{where.node.mode & 07777, where.node.uid, where.node.gid, where.node.locked,
                          where.node.created, truncate ? Now() : where.node.modified});
    return {0, std::make_shared<RegularFile>(*this, fd, flags, where.host)};
}

// Copies recursively. Each copy keeps its source's mode bits, lock and times, is owned by the
// caller, and takes the group of toFolder at every depth. Links are copied as links with their
// encoded text. Files need read, and folders read and search. The first failure stops the copy and
// leaves a partial one, but Changed still runs.
int MacDisk::Copy(const MacPath& from, const MacPath& toFolder, std::string_view name, const MacCredentials& who) {
    if (!from.exists || !toFolder.exists) return ENOENT;
    if (!toFolder.node.IsFolder()) return ENOTDIR;
    MacPath target = Resolve((toFolder.path == "/" ? "" : toFolder.path) + "/" + std::string(name), who, Follow::NotLast);
    if (!target) return target.error;
    if (target.exists) return EEXIST;
    if (!Allowed(toFolder.node, who, kMacWrite | kMacExecute)) return EACCES;
    std::function<int(const fs::path&, const MacNode&, const fs::path&)> copy =
        [&](const fs::path& source, const MacNode& node, const fs::path& destination) -> int {
        if (!node.IsLink() && !Allowed(node, who, node.IsFolder() ? kMacRead | kMacExecute : kMacRead)) return EACCES;
        Kept kept{node.mode & 07777, who.uid, toFolder.node.gid, node.locked, node.created, node.modified};
        int failed = MakeKept(destination, kept, [&] {
            std::error_code error;
            if (node.IsLink())
                fs::copy_symlink(source, destination, error);
            else if (node.IsFolder())
                fs::create_directory(destination, error);
            else
                fs::copy_file(source, destination, error);
            return error.value();
        });
        if (failed) return failed;
        if (node.IsFolder() && !node.IsLink()) {
            for (const std::string& entry : Entries(source)) {
                auto child = NodeAt(source / entry);
                // A child that vanished since the listing is skipped.
                if (!child) continue;
                if (int failed = copy(source / entry, *child, destination / entry)) return failed;
            }
        }
        return 0;
    };
    int error = copy(from.host, from.node, target.host);
    Changed(toFolder.host);
    return error;
}

// A device with the same name is replaced. Lookups in /dev match the name without regard to case.
void MacDisk::AddDevice(std::string name, std::function<std::shared_ptr<MacOpenFile>(int)> open) {
    std::lock_guard lock(mutex_);
    devices_[std::move(name)] = std::move(open);
}

void MacDisk::SetFifoOpener(FifoOpener open) {
    std::lock_guard lock(mutex_);
    fifoOpener_ = std::move(open);
}

// uid 0, gid 0, supplementary groups {0}.
MacCredentials MacDisk::Root() const { return MacCredentials{0, 0, {0}}; }

MacPath MacDisk::ResolveAs(std::string_view path, Follow follow) const { return Resolve(path, Root(), follow); }

// Default mode is 0644 for files and 0755 otherwise. Owner and group default to those of the
// folder.
void MacDisk::PlaceNode(const MacPath& where, uint32_t type, const MacNodeOptions& options) {
    uint32_t mode = options.mode.value_or(type == S_IFREG ? 0644 : 0755);
    uint64_t now = Now();
    Keep(where.host, Kept{mode & 07777, options.uid.value_or(where.folder.uid), options.gid.value_or(where.folder.gid),
                          options.locked, now, now});
    Changed(where.folderHost);
}

// Works like mkdir -p: on ENOENT or ENOTDIR it makes the parent and then resolves again. If the
// path still fails, for example because a file is in the way, it throws. An existing node gets the
// options only when some option is set.
fs::path MacDisk::CreateFolder(std::string_view path, const MacNodeOptions& options) {
    MacPath where = ResolveAs(path, Follow::Last);
    if (where.error == ENOENT || where.error == ENOTDIR) {
        CreateFolder(ParentText(path));
        where = ResolveAs(path, Follow::Last);
    }
    if (!where) throw std::invalid_argument("cannot make the folder " + std::string(path));
    if (!where.exists) {
        fs::create_directory(where.host);
        PlaceNode(where, S_IFDIR, options);
    } else if (options.mode || options.uid || options.gid || options.locked) {
        SetNode(where.path, options);
    }
    return where.host;
}

// The whole text goes in one write, and a short write throws. An existing file keeps its created
// time, takes the options through SetNode, and gets a new modified time through Touched.
fs::path MacDisk::WriteFile(std::string_view path, std::string_view bytes, const MacNodeOptions& options) {
    CreateFolder(ParentText(path));
    MacPath where = ResolveAs(path, Follow::Last);
    if (!where || (where.exists && !where.node.IsFile())) throw std::invalid_argument("cannot write " + std::string(path));
    int fd = ::open(where.host.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    bool written = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (fd >= 0) ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + where.host.string());
    if (!where.exists) {
        PlaceNode(where, S_IFREG, options);
    } else {
        SetNode(where.path, options);
        auto node = NodeAt(where.host);
        struct stat info {};
        if (node && ::lstat(where.host.c_str(), &info) == 0) Touched(info.st_dev, info.st_ino);
    }
    return where.host;
}

// Throws when anything already has the name, including a dangling link.
void MacDisk::CreateLink(std::string_view path, std::string_view target, const MacNodeOptions& options) {
    CreateFolder(ParentText(path));
    MacPath where = ResolveAs(path, Follow::NotLast);
    if (!where || where.exists) throw std::invalid_argument("cannot make the link " + std::string(path));
    fs::create_symlink(EncodeLink(target), where.host);
    PlaceNode(where, S_IFLNK, options);
}

// Follows links. Folders, devices and missing paths give nullopt. The file is read in 8 KiB chunks
// until read returns 0 or less.
std::optional<std::string> MacDisk::ReadFile(std::string_view path) const {
    MacPath where = ResolveAs(path, Follow::Last);
    if (!where.exists || !where.node.IsFile()) return std::nullopt;
    int fd = ::open(where.host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string bytes;
    char buffer[8192];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(count));
    ::close(fd);
    return bytes;
}

// Describes a final link itself and does not follow it.
std::optional<MacNode> MacDisk::Node(std::string_view path) const {
    MacPath where = ResolveAs(path, Follow::NotLast);
    if (!where.exists) return std::nullopt;
    return where.node;
}

// Options left unset keep the current mode, uid and gid, while the lock is always taken from
// options. Times are kept as they are. Device nodes have no host, so they throw like missing
// paths.
void MacDisk::SetNode(std::string_view path, const MacNodeOptions& options) {
    MacPath where = ResolveAs(path, Follow::NotLast);
    if (!where.exists || where.host.empty()) throw std::invalid_argument("no node at " + std::string(path));
    const MacNode& node = where.node;
    Keep(where.host, Kept{options.mode.value_or(node.mode) & 07777, options.uid.value_or(node.uid),
                          options.gid.value_or(node.gid), options.locked, node.created, node.modified});
}

}  // namespace sim
