#pragma once
// The simulated machine's disks. Drive letters map to folders under the machine's root folder
// (C: is <root>/C by default); machine paths ("C:\Users\tester\file.txt") are resolved to host
// paths as the Windows file system would see them: '\' or '/' separate components, "." and ".."
// are folded, trailing dots and spaces of a component are dropped and names match without regard
// to ASCII case. A literal path ("\\?\C:\a\name.", the backslashes as written) is taken as it is:
// only '\' separates, "." and ".." are refused, and names keep their trailing dots and spaces, so
// that such a name is reached by literal paths alone (a machine path naming it is written
// literally). The attributes the host file system cannot keep (read-only and hidden for a root
// user, system, creation times) are kept here beside the files.
//
// Junctions are followed as the system follows them: what is kept about a file or folder belongs
// to what a path reaches (the folders on the way taken through their junctions), so a folder made
// administrators-only stays so when a junction leads into it; a junction's own entry is the link's.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

enum class PathProblem {
    None,
    InvalidName,   // a character the file system refuses (<>:"|?* or a control character)
    NoSuchDrive,   // a drive letter that is not mapped
    Unsupported,   // a network (UNC) or device path
};

struct ResolvedPath {
    std::filesystem::path host;    // where the file lives on the host
    std::string machine;           // the normalised full machine path ("C:\a\b", "C:\" for a root;
                                   // "\\?\C:\a\b." where a name keeps a trailing dot or space)
    char drive = 0;                // its drive letter, upper case
    bool trailingSeparator = false;  // the text ended with a separator
    PathProblem problem = PathProblem::None;

    explicit operator bool() const { return problem == PathProblem::None; }
};

// What the machine keeps about a file besides its bytes.
struct FileMeta {
    std::optional<uint32_t> attributes;     // read-only 0x1, hidden 0x2, system 0x4, archive 0x20; none: never set
    std::optional<uint64_t> creationTime;   // 100-ns ticks since 1601 (UTC)
    // A folder whose protected access list lets only administrators and the system change it and
    // what it holds (the list is inherited by everything made in it).
    bool administratorsOnly = false;
    // Owned by the administrators' group (made by an elevated administrator), not by the user: the
    // user may not change its access list.
    bool administratorsOwner = false;
};

class Disk {
public:
    explicit Disk(std::filesystem::path root);

    // Maps a drive letter to a host folder (created when missing); a relative folder is taken
    // under the machine's root.
    void MapDrive(char letter, std::filesystem::path hostFolder);
    void UnmapDrive(char letter);
    std::optional<std::filesystem::path> DriveFolder(char letter) const;
    std::vector<char> Drives() const;

    // Full path of a machine path: relative paths and "\x" are taken against currentDirectory.
    ResolvedPath Resolve(std::string_view machinePath, std::string_view currentDirectory = {}) const;
    // The machine path of a host path under one of the drives, or empty.
    std::string MachinePath(const std::filesystem::path& host) const;

    FileMeta Meta(const std::filesystem::path& host) const;
    void SetAttributes(const std::filesystem::path& host, uint32_t attributes);
    void SetCreationTime(const std::filesystem::path& host, uint64_t fileTime);
    void SetAdministratorsOnly(const std::filesystem::path& host);
    void SetAdministratorsOwner(const std::filesystem::path& host);
    // Whether the folder or file the path reaches (junctions followed, the last one too), or a
    // folder above that, is administrators-only.
    bool InAdministratorsOnlyTree(const std::filesystem::path& host) const;
    // The host path a path reaches, every junction on the way and at its end followed.
    std::filesystem::path Reached(const std::filesystem::path& host) const;
    // The host path of the entry a path names: the folders on the way taken through their junctions,
    // the last name as it is (a junction names itself).
    std::filesystem::path EntryPath(const std::filesystem::path& host) const;
    // A file or folder is gone: its data and that of everything below it.
    void Forget(const std::filesystem::path& host);
    // A file or folder moved: its data and that of everything below it moves along.
    void Moved(const std::filesystem::path& from, const std::filesystem::path& to);

    // Helpers for tests and scenarios (machine paths; folders are created as needed).
    std::filesystem::path WriteFile(std::string_view machinePath, std::string_view bytes);
    std::optional<std::string> ReadFile(std::string_view machinePath) const;
    std::filesystem::path CreateFolder(std::string_view machinePath);
    // A junction (a directory mount point) at `linkPath` leading to the folder `targetPath`, which
    // must exist; kept on the host as a symbolic link. The platform face reports it with the
    // reparse-point attribute; walking through it reaches the target's files.
    std::filesystem::path CreateJunction(std::string_view linkPath, std::string_view targetPath);
    bool Exists(std::string_view machinePath) const;

private:
    std::filesystem::path Require(std::string_view machinePath) const;

    std::filesystem::path root_;
    mutable std::mutex mutex_;
    std::map<char, std::filesystem::path> drives_;  // upper-case letters
    std::map<std::string, FileMeta> meta_;           // by host path text
};

}  // namespace sim
