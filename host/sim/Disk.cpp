#include "host/sim/Disk.h"

#include "host/input/InputFile.h"
#include "host/sim/HostEntries.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace sim {

namespace fs = std::filesystem;

namespace {

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
    return true;
}

bool InvalidNameChar(unsigned char c) {
    return c < 32 || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' || c == '*';
}

// The prefix of a literal path, which the system hands to the file system as it is written.
constexpr std::string_view kLiteralPrefix = "\\\\?\\";

// Splits a path text at '\' and '/', folding "." and ".." and dropping trailing dots and spaces
// of each name, as the system does when it makes a full path. A literal path's text (after its
// prefix) is taken as it is: only '\' separates names, '/' is a character no name may hold, a name
// keeps its trailing dots and spaces, and "." or ".." or an empty name between two separators is
// refused.
bool AppendComponents(std::string_view text, std::vector<std::string>& parts, bool literal) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(literal ? "\\" : "\\/", start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view name = text.substr(start, end - start);
        if (literal) {
            // Only before the first separator or after the last may a name be empty.
            if (name == "." || name == ".." || (name.empty() && start != 0 && end != text.size())) return false;
        } else if (name == ".." || name == ".") {
            if (name == ".." && !parts.empty()) parts.pop_back();
            name = {};
        } else {
            while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
        }
        if (!name.empty()) {
            for (unsigned char c : name)
                if (InvalidNameChar(c) || c == '/') return false;
            parts.emplace_back(name);
        }
        start = end + 1;
    }
    return true;
}

// A name only a literal path reaches: the system drops trailing dots and spaces from any other.
bool NeedsLiteralPath(std::string_view name) { return !name.empty() && (name.back() == '.' || name.back() == ' '); }

// A full machine path of a drive and names, written literally when one of its names needs it.
std::string MachineText(char drive, const std::vector<std::string>& names) {
    bool literal = false;
    std::string text = std::string(1, drive) + ":\\";
    for (size_t i = 0; i < names.size(); ++i) {
        text += (i ? "\\" : "") + names[i];
        literal = literal || NeedsLiteralPath(names[i]);
    }
    return literal ? std::string(kLiteralPrefix) + text : text;
}

bool IsUnder(const std::string& candidate, const std::string& base) {
    return candidate == base || (candidate.size() > base.size() && candidate.compare(0, base.size(), base) == 0 &&
                                 candidate[base.size()] == '/');
}

}  // namespace

Disk::Disk(fs::path root) : root_(std::move(root)) {
    drives_['C'] = root_ / "C";
    std::error_code ignored;
    fs::create_directories(drives_['C'], ignored);
}

void Disk::MapDrive(char letter, fs::path hostFolder) {
    if (hostFolder.is_relative()) hostFolder = root_ / hostFolder;
    fs::create_directories(hostFolder);
    std::lock_guard lock(mutex_);
    drives_[UpperAscii(letter)] = std::move(hostFolder);
}

void Disk::UnmapDrive(char letter) {
    std::lock_guard lock(mutex_);
    drives_.erase(UpperAscii(letter));
}

std::optional<fs::path> Disk::DriveFolder(char letter) const {
    std::lock_guard lock(mutex_);
    auto it = drives_.find(UpperAscii(letter));
    if (it == drives_.end()) return std::nullopt;
    return it->second;
}

std::vector<char> Disk::Drives() const {
    std::lock_guard lock(mutex_);
    std::vector<char> letters;
    for (auto& [letter, folder] : drives_) letters.push_back(letter);
    return letters;
}

ResolvedPath Disk::Resolve(std::string_view text, std::string_view currentDirectory) const {
    ResolvedPath result;
    if (text.empty()) {
        result.problem = PathProblem::InvalidName;
        return result;
    }
    // "\\?\" hands the rest to the file system as it is written (a literal path); "//?/" is a
    // device path the system still normalises.
    const bool literal = text.substr(0, 4) == kLiteralPrefix;
    if (literal || text.substr(0, 4) == "//?/") text.remove_prefix(4);
    if (text.size() >= 2 && (text[0] == '\\' || text[0] == '/') && (text[1] == '\\' || text[1] == '/')) {
        result.problem = PathProblem::Unsupported;  // \\server\share or \\.\device
        return result;
    }
    if (text.empty()) {
        result.problem = PathProblem::InvalidName;
        return result;
    }
    result.trailingSeparator = text.back() == '\\' || (!literal && text.back() == '/');
    // The current folder is kept as a full path, written literally when one of its names needs it.
    const bool literalCurrent = currentDirectory.substr(0, 4) == kLiteralPrefix;
    if (literalCurrent) currentDirectory.remove_prefix(4);

    char drive = 0;
    std::vector<std::string> parts;
    bool absolute = text.size() >= 2 && IsLetter(text[0]) && text[1] == ':';
    if (absolute) {
        drive = UpperAscii(text[0]);
        text.remove_prefix(2);
        bool rooted = !text.empty() && (text[0] == '\\' || (!literal && text[0] == '/'));
        if (literal && !rooted && !text.empty()) result.problem = PathProblem::InvalidName;
        // "D:name" is relative to the current folder when that is on drive D, else to D's root.
        if (!literal && !rooted && currentDirectory.size() >= 2 && UpperAscii(currentDirectory[0]) == drive) {
            if (!AppendComponents(currentDirectory.substr(2), parts, literalCurrent))
                result.problem = PathProblem::InvalidName;
        }
    } else {
        // A literal path names its drive: it is never taken against the current folder.
        if (literal || currentDirectory.size() < 2 || !IsLetter(currentDirectory[0]) || currentDirectory[1] != ':') {
            result.problem = PathProblem::InvalidName;
            return result;
        }
        drive = UpperAscii(currentDirectory[0]);
        bool rooted = text[0] == '\\' || text[0] == '/';
        if (!rooted && !AppendComponents(currentDirectory.substr(2), parts, literalCurrent))
            result.problem = PathProblem::InvalidName;
    }
    if (!AppendComponents(text, parts, literal)) result.problem = PathProblem::InvalidName;

    result.drive = drive;
    result.machine = MachineText(drive, parts);
    if (result.problem != PathProblem::None) return result;

    auto folder = DriveFolder(drive);
    if (!folder) {
        result.problem = PathProblem::NoSuchDrive;
        return result;
    }
    // Each existing component takes the name it has on disk; the rest keeps the given spelling.
    fs::path host = *folder;
    bool existing = true;
    for (const std::string& name : parts) {
        if (existing) {
            std::error_code error;
            if (fs::exists(host / name, error)) {
                host /= name;
                continue;
            }
            if (std::optional<std::string> found = FindHostEntry(host, name, &SameNoCase)) {
                host /= *found;
                continue;
            }
            existing = false;
        }
        host /= name;
    }
    result.host = host;
    return result;
}

std::string Disk::MachinePath(const fs::path& host) const {
    std::string text = host.lexically_normal().string();
    std::lock_guard lock(mutex_);
    for (auto& [letter, folder] : drives_) {
        std::string base = folder.lexically_normal().string();
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        if (!IsUnder(text, base)) continue;
        std::vector<std::string> names;
        for (const fs::path& name : fs::path(text.substr(base.size())).relative_path()) names.push_back(name.string());
        return MachineText(letter, names);
    }
    return {};
}

fs::path Disk::Reached(const fs::path& host) const {
    std::error_code error;
    fs::path reached = fs::weakly_canonical(host, error);
    return error ? host.lexically_normal() : reached;
}

fs::path Disk::EntryPath(const fs::path& host) const {
    fs::path normal = host.lexically_normal();
    if (!normal.has_filename()) normal = normal.parent_path();  // "a/b/" names b
    if (!normal.has_parent_path() || normal.parent_path() == normal) return normal;
    return Reached(normal.parent_path()) / normal.filename();
}

FileMeta Disk::Meta(const fs::path& host) const {
    const std::string key = EntryPath(host).string();
    std::lock_guard lock(mutex_);
    auto it = meta_.find(key);
    return it == meta_.end() ? FileMeta{} : it->second;
}

void Disk::SetAttributes(const fs::path& host, uint32_t attributes) {
    const std::string key = EntryPath(host).string();
    std::lock_guard lock(mutex_);
    meta_[key].attributes = attributes;
}

void Disk::SetCreationTime(const fs::path& host, uint64_t fileTime) {
    const std::string key = EntryPath(host).string();
    std::lock_guard lock(mutex_);
    meta_[key].creationTime = fileTime;
}

void Disk::SetAdministratorsOnly(const fs::path& host) {
    const std::string key = EntryPath(host).string();
    std::lock_guard lock(mutex_);
    meta_[key].administratorsOnly = true;
}

void Disk::SetAdministratorsOwner(const fs::path& host) {
    const std::string key = EntryPath(host).string();
    std::lock_guard lock(mutex_);
    meta_[key].administratorsOwner = true;
}

bool Disk::InAdministratorsOnlyTree(const fs::path& host) const {
    // Access is decided on the folder reached, not on the path as written: a junction into an
    // administrators-only folder gives no way in.
    const fs::path reached = Reached(host);
    std::lock_guard lock(mutex_);
    for (fs::path at = reached; !at.empty(); at = at.parent_path()) {
        auto it = meta_.find(at.string());
        if (it != meta_.end() && it->second.administratorsOnly) return true;
        if (at == at.parent_path()) break;
    }
    return false;
}

void Disk::Forget(const fs::path& host) {
    std::string base = EntryPath(host).string();
    std::lock_guard lock(mutex_);
    for (auto it = meta_.begin(); it != meta_.end();) {
        if (IsUnder(it->first, base))
            it = meta_.erase(it);
        else
            ++it;
    }
}

void Disk::Moved(const fs::path& from, const fs::path& to) {
    std::string base = EntryPath(from).string();
    std::string target = EntryPath(to).string();
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, FileMeta>> moving;
    for (auto it = meta_.begin(); it != meta_.end();) {
        if (IsUnder(it->first, base)) {
            moving.emplace_back(target + it->first.substr(base.size()), it->second);
            it = meta_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [path, meta] : moving) meta_[path] = meta;
}

fs::path Disk::Require(std::string_view machinePath) const {
    ResolvedPath resolved = Resolve(machinePath);
    if (!resolved) throw std::invalid_argument("not a machine path: " + std::string(machinePath));
    return resolved.host;
}

fs::path Disk::WriteFile(std::string_view machinePath, std::string_view bytes) {
    fs::path host = Require(machinePath);
    fs::create_directories(host.parent_path());
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + host.string());
    return host;
}

std::optional<std::string> Disk::ReadFile(std::string_view machinePath) const {
    ResolvedPath resolved = Resolve(machinePath);
    if (!resolved) return std::nullopt;
    // A folder is no file to read, as a missing one (the streams would throw at its first read).
    std::string bytes, why;
    if (!hostinput::ReadInputFile(resolved.host.string(), bytes, why, hostinput::EmptyFile::kAllowed)) return std::nullopt;
    return bytes;
}

fs::path Disk::CreateFolder(std::string_view machinePath) {
    fs::path host = Require(machinePath);
    fs::create_directories(host);
    return host;
}

fs::path Disk::CreateJunction(std::string_view linkPath, std::string_view targetPath) {
    fs::path link = Require(linkPath);
    fs::path target = Require(targetPath);
    if (!fs::is_directory(target)) throw std::invalid_argument("a junction needs a folder: " + std::string(targetPath));
    fs::create_directories(link.parent_path());
    fs::create_directory_symlink(target, link);
    return link;
}

bool Disk::Exists(std::string_view machinePath) const {
    ResolvedPath resolved = Resolve(machinePath);
    std::error_code error;
    return resolved && fs::exists(resolved.host, error);
}

}  // namespace sim
