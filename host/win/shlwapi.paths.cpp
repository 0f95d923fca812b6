// The shell's path-text functions (host/win/shlwapi.h): pure text work in MAX_PATH buffers.
#include <cstring>
#include <string>
#include <vector>

#include "host/win/shlwapi.h"
#include "host/win/wide.h"

namespace {

using ShlwapiPathsText = std::u16string;

// A drive letter followed by a colon, with or without a backslash after it, so "C:" and "c:x" both
// count.
bool HasDrive(const ShlwapiPathsText& p) {
    return p.size() >= 2 && p[1] == u':' && ((p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z'));
}
// Two leading backslashes mark a UNC path, and "\\" alone counts too.
bool IsUnc(const ShlwapiPathsText& p) { return p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\'; }
// Fully qualified means UNC, or a drive with its backslash; "C:x" is drive-relative and "\x" is
// rooted, but neither is fully qualified.
bool IsFullyQualified(const ShlwapiPathsText& p) { return IsUnc(p) || (HasDrive(p) && p.size() >= 3 && p[2] == u'\\'); }

// How many leading units form the root that ".." never climbs above.
size_t RootLength(const ShlwapiPathsText& p) {
    // For "\\srv\share\x" the server name ends at index 5 and the share at index 11, so the root
    // is "\\srv\share" without the backslash after it; a UNC text lacking either backslash is all
    // root.
    if (IsUnc(p)) {
        size_t server = p.find(u'\\', 2);
        if (server == ShlwapiPathsText::npos) return p.size();
        size_t share = p.find(u'\\', server + 1);
        return share == ShlwapiPathsText::npos ? p.size() : share;
    }
    // 3 for "C:\", 2 for a drive-relative "C:", 1 for a rooted "\x", 0 for a relative path.
    if (HasDrive(p)) return p.size() >= 3 && p[2] == u'\\' ? 3 : 2;
    return !p.empty() && p[0] == u'\\' ? 1 : 0;
}

// Folds "." and ".." components.
ShlwapiPathsText Canonicalize(const ShlwapiPathsText& p) {
    size_t root = RootLength(p);
    ShlwapiPathsText head = p.substr(0, root);
    std::vector<ShlwapiPathsText> parts;
    size_t at = root;
    // A trailing backslash survives only when it lies past the root, and any later "." or ".."
    // drops it: "C:\a\b\" keeps it, while "C:\a\.\b\" ends as "C:\a\b".
    bool trailing = !p.empty() && p.back() == u'\\' && p.size() > root;
    while (at < p.size()) {
        size_t end = p.find(u'\\', at);
        if (end == ShlwapiPathsText::npos) end = p.size();
        ShlwapiPathsText part = p.substr(at, end - at);
        // ".." pops the previous component but never the root, so "C:\..\a" gives "C:\a".
        if (part == u"..") {
            if (!parts.empty()) parts.pop_back();
            trailing = false;
        } else if (part == u".") {
            trailing = false;
        } else if (!part.empty()) {
            // Empty parts from doubled backslashes are skipped, so "C:\a\\b" gives "C:\a\b".
            parts.push_back(part);
        }
        at = end + 1;
    }
    ShlwapiPathsText out = head;
    for (const ShlwapiPathsText& part : parts) {
        // A separator goes between components, but not after a root that already ends in one, nor
        // after a bare drive, so "C:a" stays drive-relative.
        if (!out.empty() && out.back() != u'\\' && !(out.size() == 2 && HasDrive(out))) out += u'\\';
        out += part;
    }
    if (trailing && !parts.empty()) out += u'\\';
    // A drive whose components all folded away becomes its root: "C:a\.." gives "C:\".
    if (out.size() == 2 && HasDrive(out)) out += u'\\';
    // A relative path that folds to nothing becomes "\": "a\.." gives "\".
    if (out.empty()) out = u"\\";
    return out;
}

bool ShlwapiPathsStore(LPWSTR destination, const ShlwapiPathsText& text) {
    // Fits when the text and its NUL take at most MAX_PATH units; otherwise the destination is
    // left untouched.
    if (text.size() >= MAX_PATH) return false;
    std::memcpy(destination, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return true;
}

// The combination of PathCombineW; nothing when it would not fit.
bool ShlwapiPathsCombine(const ShlwapiPathsText& directory, const ShlwapiPathsText& file, ShlwapiPathsText& out) {
    // An empty file leaves the directory, and an empty directory or a fully qualified file gives
    // the file. A file starting with a backslash keeps only the directory's drive or root:
    // "C:\x\y" with "\z" gives "C:\z".
    if (file.empty())
        out = directory;
    else if (directory.empty() || IsFullyQualified(file))
        out = file;
    else if (file[0] == u'\\')
        out = directory.substr(0, HasDrive(directory) ? 2 : RootLength(directory)) + file;
    else
        out = directory + (directory.back() == u'\\' ? u"" : u"\\") + file;
    // Length is checked only after folding, so a long text whose ".." components shorten it below
    // MAX_PATH still succeeds; `out` is set either way.
    out = Canonicalize(out);
    return out.size() < MAX_PATH;
}

}  // namespace

LPWSTR PathFindFileNameW(LPCWSTR path) {
    // A null path answers null.
    LPCWSTR last = path;
    // The start moves past each backslash or colon that is followed by more name, so a trailing
    // backslash starts no empty component: "C:\a\b\" answers "b\".
    for (LPCWSTR p = path; p && *p; ++p)
        if ((*p == u'\\' || *p == u':') && p[1] && p[1] != u'\\') last = p + 1;
    return const_cast<LPWSTR>(last);
}

LPWSTR PathFindExtensionW(LPCWSTR path) {
    if (!path) return nullptr;
    LPCWSTR dot = nullptr, p = path;
    // A backslash or space after a dot cancels it, so "a.b\c" and "a.b c" have no extension and
    // answer their terminating NUL, while "a\b.txt" answers ".txt".
    for (; *p; ++p) {
        if (*p == u'\\' || *p == u' ')
            dot = nullptr;
        else if (*p == u'.')
            dot = p;
    }
    return const_cast<LPWSTR>(dot ? dot : p);
}

LPWSTR PathCombineW(LPWSTR destination, LPCWSTR directory, LPCWSTR file) {
    if (!destination) return nullptr;
    ShlwapiPathsText out;
    // Both inputs null, or a result of MAX_PATH units or more, leave an empty destination.
    if ((!directory && !file) || !ShlwapiPathsCombine(ShlwapiPathsText(hostwin::WideView(directory)), ShlwapiPathsText(hostwin::WideView(file)), out)) {
        destination[0] = 0;
        return nullptr;
    }
    // The combine step already checked the length, so this store cannot refuse.
    ShlwapiPathsStore(destination, out);
    return destination;
}

BOOL PathAppendW(LPWSTR path, LPCWSTR more) {
    if (!path) return FALSE;
    // Leading backslashes of `more` are dropped unless it is UNC, so "C:\a" with "\b" gives
    // "C:\a\b" rather than "C:\b"; a UNC or drive-qualified `more` still replaces the path.
    ShlwapiPathsText addition(hostwin::WideView(more));
    if (!IsUnc(addition))
        while (!addition.empty() && addition[0] == u'\\') addition.erase(0, 1);
    ShlwapiPathsText out;
    // Nothing is written when the combination would not fit, so the path stays as it was.
    if (!ShlwapiPathsCombine(ShlwapiPathsText(hostwin::WideView(path)), addition, out)) return FALSE;
    return ShlwapiPathsStore(path, out) ? TRUE : FALSE;
}

LPWSTR PathAddBackslashW(LPWSTR path) {
    if (!path) return nullptr;
    size_t n = hostwin::WideLength(path);
    // Refused whenever n + 1 reaches MAX_PATH, even when the path already ends in a backslash: a
    // 259-unit path answers null.
    if (n + 1 >= MAX_PATH) return nullptr;
    if (n > 0 && path[n - 1] != u'\\') {
        path[n++] = u'\\';
        path[n] = 0;
    }
    // Points at the NUL whether or not a backslash was added; an empty path gets none and answers
    // itself.
    return path + n;
}

BOOL PathIsRootW(LPCWSTR path) {
    ShlwapiPathsText p(hostwin::WideView(path));
    // Roots are "\", exactly "C:\", and a UNC text that is only its server or share with no
    // trailing backslash ("\\srv\share", but not "\\srv\share\").
    if (p == u"\\") return TRUE;
    if (HasDrive(p)) return p.size() == 3 && p[2] == u'\\';
    if (IsUnc(p)) return RootLength(p) == p.size() && p.back() != u'\\';
    return FALSE;
}

LPWSTR PathRemoveBackslashW(LPWSTR path) {
    if (!path) return nullptr;
    size_t n = hostwin::WideLength(path);
    if (n == 0) return path;
    // A root such as "C:\" keeps its backslash.
    if (path[n - 1] == u'\\' && !PathIsRootW(path)) {
        path[n - 1] = 0;
        return path + n - 1;
    }
    return path + n - 1;
}

BOOL PathRemoveFileSpecW(LPWSTR path) {
    if (!path || !*path) return FALSE;
    ShlwapiPathsText p(hostwin::WideView(path));
    size_t root = RootLength(p);
    size_t slash = p.rfind(u'\\');
    ShlwapiPathsText kept;
    // "C:\a\b" gives "C:\a", "C:\a" gives "C:\", "C:\" stays and answers FALSE, and "name" becomes
    // empty and answers TRUE.
    if (slash == ShlwapiPathsText::npos || slash < root)
        kept = p.substr(0, root);
    else if (slash + 1 == root)
        kept = p.substr(0, root);  // the root's own backslash stays
    else
        kept = p.substr(0, slash);
    // A UNC path keeps at least its two leading backslashes.
    if (IsUnc(p) && kept.size() < 2) kept = u"\\\\";
    if (kept == p) return FALSE;
    // Only ever shorter: written in place, whatever the path's length.
    std::memcpy(path, kept.c_str(), (kept.size() + 1) * sizeof(WCHAR));
    return TRUE;
}

void PathStripPathW(LPWSTR path) {
    if (!path) return;
    LPWSTR name = PathFindFileNameW(path);
    // The name lies inside the same buffer, so the overlapping move needs memmove, and it copies
    // the NUL too.
    if (name != path) std::memmove(path, name, (hostwin::WideLength(name) + 1) * sizeof(WCHAR));
}

BOOL PathAddExtensionW(LPWSTR path, LPCWSTR extension) {
    // A path that already has an extension is left alone and answers FALSE; with no extension
    // given, "a" becomes "a.exe".
    if (!path || *PathFindExtensionW(path)) return FALSE;
    ShlwapiPathsText ext = extension && *extension ? ShlwapiPathsText(hostwin::WideView(extension)) : ShlwapiPathsText(u".exe");
    return ShlwapiPathsStore(path, ShlwapiPathsText(hostwin::WideView(path)) + ext) ? TRUE : FALSE;
}

BOOL PathRenameExtensionW(LPWSTR path, LPCWSTR extension) {
    if (!path) return FALSE;
    LPWSTR dot = PathFindExtensionW(path);
    // Everything before the old extension, or the whole path when it has none, followed by the new
    // one: "a.txt" with ".log" gives "a.log".
    ShlwapiPathsText out = ShlwapiPathsText(path, dot - path) + ShlwapiPathsText(hostwin::WideView(extension));
    return ShlwapiPathsStore(path, out) ? TRUE : FALSE;
}

void PathRemoveExtensionW(LPWSTR path) {
    // With no extension this writes over the existing NUL and changes nothing.
    if (path) *PathFindExtensionW(path) = 0;
}

BOOL PathQuoteSpacesW(LPWSTR path) {
    if (!path) return FALSE;
    ShlwapiPathsText p(hostwin::WideView(path));
    if (p.find(u' ') == ShlwapiPathsText::npos) return FALSE;
    // The quotes add two units, so a path of 258 units or more no longer fits and stays unquoted.
    return ShlwapiPathsStore(path, u"\"" + p + u"\"") ? TRUE : FALSE;
}

BOOL PathStripToRootW(LPWSTR path) {
    if (!path) return FALSE;
    while (!PathIsRootW(path)) {
        // Components go one at a time until a root remains: "C:\a\b" ends as "C:\", "C:a\b" ends
        // as "C:", and "a\b" is emptied.
        if (!PathRemoveFileSpecW(path)) {
            // "C:" alone is as far as a drive goes; anything else has no root.
            ShlwapiPathsText p(hostwin::WideView(path));
            if (HasDrive(p) && p.size() == 2) return TRUE;
            path[0] = 0;
            return FALSE;
        }
    }
    return TRUE;
}
