#pragma once
// Sxi::Path: the text toolkit for the platform's paths (Windows: backslash-separated, a volume root
// is a drive letter, a colon and a backslash). Apart from FullPath it works on the text only and
// never touches the disk.
#include "sxi/core/Array.h"
#include "sxi/core/String.h"

namespace Sxi {

class Path {
public:
    // Examples are Windows paths.
    static bool IsRooted(const String& path);
    // C:\ on Windows.
    static bool IsVolumeRoot(const String& path);
    // The path with one trailing separator.
    static String AppendSeparator(const String& path);
    // Without trailing separators; volume roots keep theirs.
    static String RemoveTrailingSeparator(const String& path);
    // The two parts with exactly one separator between them; an empty part gives the other.
    static String Combine(const String& a, const String& b);
    // The last component (of C:\a\b\ it is b); empty paths and drive roots are given back.
    static String FileName(const String& path);
    // Everything before the last component (C:\ for C:\a); a bare name is its own directory.
    static String Directory(const String& path);
    // After the last dot of the file name (.profile has the extension profile).
    static String Extension(const String& path);
    // Without the extension and its dot (.profile stays .profile).
    static String RemoveExtension(const String& path);
    static String AddExtension(const String& path, const String& extension);
    static String ChangeExtension(const String& path, const String& extension);
    // The volume root of a rooted path; empty for a path without one.
    static String VolumeRoot(const String& path);
    // The components, root first (C:\a\b gives C:, a, b); a relative path gives its names.
    static Array<String> Split(const String& path);
    // The inverse of Split for a rooted path without a trailing separator.
    static String Join(const Array<String>& parts);
    // Both separators become the platform's own.
    static String ToNativeSeparators(const String& path);
    // Whether a file name (one component) is one the system keeps for a device, which opens the
    // device instead of a file of that name: on Windows CON, PRN, AUX, NUL, CONIN$, CONOUT$, CLOCK$,
    // COM1 to COM9 and LPT1 to LPT9 (and with a superscript 1, 2 or 3: "COM\u00B9"), in any case, alone or
    // before a dot and any extension ("nul.txt", "Com1.tar.gz") and with trailing spaces ("CON ").
    // The Mac has none.
    static bool IsReservedName(const String& name);
    // The absolute form of a path, "." and ".." resolved (relative paths against the current
    // folder), as the system would open it; empty when the system cannot give one.
    static String FullPath(const String& path);
};

}  // namespace Sxi
