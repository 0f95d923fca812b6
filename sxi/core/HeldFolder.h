#pragma once
// Sxi::HeldFolder: an existing folder held open, so that neither it nor any folder above it can be
// renamed or removed until it is let go, and checked on what was opened: a plain folder (no link or
// junction) that its path as written reaches. A program that works in a folder others may change
// holds it so, and everything it then does by paths below it happens where it checked.
//
// On Windows the folder is opened as itself (a junction at its path is not followed) without delete
// sharing, and its final path must be its path as written: a junction anywhere on the way is
// refused. On the Mac it is held by a descriptor, which keeps nothing in place, and the path must
// name it without a link at its end.
//
// Holding does not keep Windows from turning the folder itself into a junction where it stands:
// that needs only the right to write its attributes, which no sharing withholds, but works only on
// an empty folder. So a program about to make something in a held folder keeps it filled meanwhile
// (KeepFilled): a file of its own, made new in it and kept open without any sharing, so that
// nobody else can remove it; it goes when it is closed. The Mac cannot turn a folder into a link
// in place and keeps no such file.
//
// Move-only; the destructor lets go.
#include <cstdint>

#include "sxi/core/String.h"

namespace Sxi {

class HeldFolder {
public:
    enum class Outcome {
        Held,
        NotOpened,  // nothing at the path, or it could not be opened
        Linked,     // a link or junction, or something else than a plain folder reached by the path
    };

    HeldFolder() noexcept = default;
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder() { Release(); }

    // Holds the folder at a full path; a folder that is not held otherwise, with the reason in
    // `outcome`.
    static HeldFolder Hold(const String& path, Outcome* outcome = nullptr);

    bool IsHeld() const { return handle_ != kNone; }
    // The path it was held at (kept after the release).
    const String& FolderPath() const { return path_; }
    // Keeps the held folder filled until LetEmpty or the release (see above): Held when it is (or
    // there is no need); Linked when the folder is no longer a plain folder its path reaches, or
    // the file was made elsewhere (then it is gone again); NotOpened when no file could be made.
    Outcome KeepFilled();
    // Closes the file KeepFilled made, which removes it.
    void LetEmpty();
    // Lets go of the folder (and of the file that kept it filled).
    void Release();

private:
    static constexpr intptr_t kNone = -1;
    String path_;
    intptr_t handle_ = kNone;
    intptr_t keeper_ = kNone;
};

}  // namespace Sxi
