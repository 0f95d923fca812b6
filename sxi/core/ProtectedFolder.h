#pragma once
// Sxi::ProtectedFolder: a new folder that only this program may add to or change, held from its
// making until it is released, so that the folder a path through it reaches is the one made.
//
// On Windows, where the program runs elevated, the folder is owned by the administrators and a
// protected access list lets only them and the system change it, and everything made in it
// inherits that list; it is held open without delete sharing, which keeps it and every folder above
// it from being renamed or removed by anyone while it is held. On the Mac it is its owner's alone
// (0700) and held by a descriptor, which does not stop a rename there: Mac callers check what they
// run again right before they start it.
//
// Between the making and the opening another program may move the new folder away and put
// something else at its path. So what was opened is checked before it is held: at that path with
// no link or junction on the way, owned and guarded as made, and empty; anything else is let go and
// refused (NotTheFolderMade), and never deleted (it is not ours).
//
// A folder made so is removed the same careful way (Remove): emptied while it is still held, and
// only then let go and removed as an empty folder, so that nothing put in its place once it is let
// go is ever entered.
//
// A later start of the program finds such a folder again by its path (HoldExisting). Owner and
// access list alone do not tell it from another elevated program's folder that the user moved
// there (a user may move any folder out of a folder of its own), so the making leaves a proof in
// the folder while it is held: the file kProofName, holding the folder's own identity
// (FolderIdentity). On Windows nobody without an administrator's elevated token may add to the
// folder or change what it holds, so the user can neither forge the proof nor put it into another
// folder, and a copy would name another folder. On the Mac the folder is the user's own and the
// proof only tells it from the user's other folders.
//
// Copies share one record {path, held handle}; Release lets go for every copy. The record is not
// locked: one object must not be used by two threads at once.
#include <cstdint>

#include "sxi/core/ByteArray.h"
#include "sxi/core/String.h"

namespace Sxi {

// Which folder of which volume a folder is, read on an open handle: on Windows the volume's serial
// number and the folder's file index, on the Mac the device and the inode. Every handle of a folder
// gives the same identity, whatever path it was opened by; unknown when it could not be read.
struct FolderIdentity {
    uint64_t volume = 0;
    uint64_t file = 0;
    bool known = false;

    // The folder a path reaches now, links and junctions on the way and at its end followed.
    static FolderIdentity At(const String& path);
    bool operator==(const FolderIdentity& other) const = default;
};

class ProtectedFolder {
public:
    enum class Outcome {
        Held,
        NotMade,           // something is at the path already, its parent is missing or may not be written
        NotOpened,         // made, but it could not be opened to be held
        NotTheFolderMade,  // what the path reached once opened is not the folder made
    };

    ProtectedFolder() noexcept = default;
    ProtectedFolder(const ProtectedFolder& other) noexcept;
    ProtectedFolder& operator=(const ProtectedFolder& other) noexcept;
    ~ProtectedFolder();

    // The proof's name inside every folder made (see above).
    static constexpr char kProofName[] = ".corvane-made";

    // Makes the folder at a full path, holds it and leaves the proof in it; a folder that is not
    // held (null) otherwise, with the reason in `outcome` (NotMade too when the proof could not be
    // written: the folder is removed again).
    static ProtectedFolder Make(const String& path, Outcome* outcome = nullptr);
    // Holds a folder that exists at a full path when this program made it: reached by the path as
    // written (the same names, no link or junction on the way), owned and guarded as made, and
    // holding the proof Make left, naming this very folder (what else it holds may be anything).
    // Null otherwise.
    static ProtectedFolder HoldExisting(const String& path);

    bool IsNull() const { return record_ == nullptr; }
    // Whether it is held: made, checked and not released.
    bool IsHeld() const;
    // The path it was made at (empty for a null folder), kept after the release.
    String FolderPath() const;
    // The path of the proof in it (empty for a null folder).
    String ProofPath() const;
    // The held folder's identity; unknown when it is not held.
    FolderIdentity Identity() const;
    // Whether it is held and what its path reaches is still the folder made, owned and guarded as it
    // was made (what it holds is the caller's to check).
    bool IsStillTheFolderMade() const;
    // Lets go of the folder, for every copy.
    void Release();
    // Empties the held folder (a link or junction in it goes as itself, never what it leads to),
    // lets go of it, and removes it, empty, by its path; whatever took its place meanwhile is
    // removed only when it is an empty folder or a link. A folder no longer held, or no longer
    // the one made, is let go and left alone. True when the folder is gone.
    bool Remove();

private:
    // The platform half's record {path, held handle, reference count}, defined in its
    // ProtectedFolder.cpp.
    struct Record;
    void Drop() noexcept;
    // The open folder held when it is the folder made at the path (and empty, when asked); let go
    // and null otherwise.
    static ProtectedFolder HoldIfMade(const String& path, intptr_t handle, bool mustBeEmpty);
    // The proof's content for the held folder: its identity as text; empty when unknown.
    ByteArray ProofContent() const;

    Record* record_ = nullptr;
};

}  // namespace Sxi
