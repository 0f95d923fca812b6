// A folder only the program may change, held from its making: another program of the same user
// (unelevated) can neither add to it nor move it or a folder above it away while it is held, and
// whatever it put at the folder's path before the hold is refused and left where it is. Removed,
// it is emptied while held and never entered through a junction; a later start finds it again only
// as it was made. A folder the user may change is held (Sxi::HeldFolder) only as itself and only
// where its path reaches without a junction.
#include "sxi/core/ProtectedFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "host/sim/Machine.h"
#include "host/win/files.h"
#include "host/win/memory.h"
#include "host/win/security.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/HeldFolder.h"
#include "tests/support/Junctions.h"

namespace {

using Sxi::ProtectedFolder;
using Sxi::String;

constexpr char kHeldFolder[] = "C:\\Temp\\Corvane\\Update.1";

// The program's machine with "C:\Temp\Corvane", the user's own.
class SxiProtectedFolder : public testing::Test {
protected:
    SxiProtectedFolder() {
        Sxi::FileSystem::CreateDirectoryPath("C:\\Temp\\Corvane");
    }
    bool Exists(const std::string& path) { return machine->disk().Exists(path); }

    sim::ScopedMachine machine;
};

// What another program of the user, without elevation, manages: true when it did it.
bool AsOtherProgram(const std::function<bool()>& act) {
    hostwin::ScopedUnelevatedCaller other;
    return act();
}

TEST_F(SxiProtectedFolder, ItIsTheProgramsAloneAndStaysInPlaceUntilReleased) {
    ProtectedFolder::Outcome outcome = ProtectedFolder::Outcome::NotMade;
    ProtectedFolder folder = ProtectedFolder::Make(kHeldFolder, &outcome);
    ASSERT_EQ(outcome, ProtectedFolder::Outcome::Held);
    EXPECT_TRUE(folder.IsStillTheFolderMade());
    EXPECT_TRUE(Sxi::File::WriteAll("C:\\Temp\\Corvane\\Update.1\\Setup.exe", Sxi::ByteArray("new", 3)));
    EXPECT_FALSE(AsOtherProgram(
        [] { return Sxi::File::WriteAll("C:\\Temp\\Corvane\\Update.1\\version.dll", Sxi::ByteArray("x", 1)); }));
    EXPECT_FALSE(AsOtherProgram([] { return MoveFileW(u"C:\\Temp\\Corvane\\Update.1", u"C:\\Temp\\Corvane\\Away"); }));
    EXPECT_FALSE(AsOtherProgram([] { return MoveFileW(u"C:\\Temp\\Corvane", u"C:\\Temp\\Away"); }));
    EXPECT_FALSE(AsOtherProgram([] { return MoveFileW(u"C:\\Temp", u"C:\\Elsewhere"); }));

    // Copies hold the same folder; one release lets it go for all.
    ProtectedFolder copy = folder;
    copy.Release();
    EXPECT_FALSE(folder.IsHeld());
    EXPECT_FALSE(folder.IsStillTheFolderMade());
    EXPECT_EQ(folder.FolderPath(), String(kHeldFolder));
    EXPECT_TRUE(AsOtherProgram([] { return MoveFileW(u"C:\\Temp\\Corvane", u"C:\\Temp\\Away"); }));

    // Nothing may be at the path already, and without a folder above it nothing is made.
    ProtectedFolder::Make("C:\\Temp\\Away\\Update.1", &outcome);
    EXPECT_EQ(outcome, ProtectedFolder::Outcome::NotMade);
    EXPECT_TRUE(ProtectedFolder::Make("C:\\Temp\\Corvane\\Update.2", &outcome).IsNull());
    EXPECT_EQ(outcome, ProtectedFolder::Outcome::NotMade);
}

// Between the making and the opening another program puts something else at the path: whatever it
// is, it is refused and left alone.
TEST_F(SxiProtectedFolder, WhatTookTheFoldersPlaceBeforeItWasHeldIsRefused) {
    // An administrators' folder the user may change (an installer's, made elevated in Temp), and
    // another folder made as this one is.
    ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath("C:\\Temp\\Installer"));
    ASSERT_FALSE(ProtectedFolder::Make("C:\\Temp\\Other").IsNull());
    ASSERT_TRUE(Sxi::File::WriteAll("C:\\Temp\\Other\\Setup.exe", Sxi::ByteArray("old", 3)));
    const struct {
        const char* what;
        std::function<void()> swap;
    } swaps[] = {
        {"the folder moved away and one of the user's made in its place",
         [] {
             MoveFileW(u"C:\\Temp\\Corvane\\Update.1", u"C:\\Temp\\Corvane\\Away");
             CreateDirectoryW(u"C:\\Temp\\Corvane\\Update.1", nullptr);
         }},
        {"the folder above moved away and made again with the user's folder",
         [] {
             MoveFileW(u"C:\\Temp\\Corvane", u"C:\\Temp\\Corvane.away");
             CreateDirectoryW(u"C:\\Temp\\Corvane", nullptr);
             CreateDirectoryW(u"C:\\Temp\\Corvane\\Update.1", nullptr);
         }},
        {"an administrators' folder the user may change moved in",
         [] {
             MoveFileW(u"C:\\Temp\\Corvane\\Update.1", u"C:\\Temp\\Corvane\\Away");
             MoveFileW(u"C:\\Temp\\Installer", u"C:\\Temp\\Corvane\\Update.1");
         }},
        {"a junction to another folder made as this one",
         [this] {
             MoveFileW(u"C:\\Temp\\Corvane\\Update.1", u"C:\\Temp\\Corvane\\Away");
             machine->disk().CreateJunction("C:\\Temp\\Corvane\\Update.1", "C:\\Temp\\Other");
         }},
    };
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.what);
        machine->disk().CreateFolder("C:\\Temp\\Corvane");
        bool swapped = false;
        machine->failures().SetWatcher([&](std::string_view point) {
            if (point != "CreateFileW" || swapped || !Exists(kHeldFolder)) return;
            swapped = true;
            hostwin::ScopedUnelevatedCaller other;
            swap.swap();
        });
        ProtectedFolder::Outcome outcome = ProtectedFolder::Outcome::Held;
        EXPECT_TRUE(ProtectedFolder::Make(kHeldFolder, &outcome).IsNull());
        machine->failures().SetWatcher(nullptr);
        EXPECT_TRUE(swapped);
        EXPECT_EQ(outcome, ProtectedFolder::Outcome::NotTheFolderMade);
        EXPECT_TRUE(Exists(kHeldFolder)) << "what is there is not the program's to delete";
        // The next round starts over.
        for (const char* left : {"C:\\Temp\\Corvane", "C:\\Temp\\Corvane.away"}) {
            const std::filesystem::path host = machine->disk().Resolve(left).host;
            std::filesystem::remove_all(host);
            machine->disk().Forget(host);
        }
    }
    EXPECT_TRUE(Exists("C:\\Temp\\Other\\Setup.exe")) << "a junction's target stays whole";
}

// A removal empties the folder while it is held, removes a junction in it as itself, and once the
// folder is let go removes only what is at its path then as an empty folder or a link.
TEST_F(SxiProtectedFolder, ItIsRemovedEmptiedWhileHeldAndNoJunctionIsEntered) {
    machine->disk().WriteFile("C:\\Keep\\precious.txt", "precious");
    ProtectedFolder folder = ProtectedFolder::Make(kHeldFolder);
    ASSERT_TRUE(folder.IsHeld());
    ASSERT_TRUE(Sxi::File::WriteAll("C:\\Temp\\Corvane\\Update.1\\Setup.exe", Sxi::ByteArray("new", 3)));
    ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath("C:\\Temp\\Corvane\\Update.1\\res\\lcid"));
    ASSERT_TRUE(Sxi::File::WriteAll("C:\\Temp\\Corvane\\Update.1\\res\\lcid\\Strings.sus", Sxi::ByteArray("s", 1)));
    machine->disk().CreateJunction("C:\\Temp\\Corvane\\Update.1\\res\\Linked", "C:\\Keep");
    EXPECT_TRUE(folder.Remove());
    EXPECT_FALSE(folder.IsHeld());
    EXPECT_FALSE(Exists(kHeldFolder));
    EXPECT_EQ(machine->disk().ReadFile("C:\\Keep\\precious.txt"), "precious");

    // Let go once empty, the folder is moved away by another program and a junction put in its
    // place: the junction goes as a link, and the folder it leads to keeps what it holds.
    folder = ProtectedFolder::Make(kHeldFolder);
    bool swapped = false;
    machine->failures().SetWatcher([&](std::string_view point) {
        if (point != "RemoveDirectoryW" || swapped || folder.IsHeld()) return;
        swapped = true;
        hostwin::ScopedUnelevatedCaller other;
        EXPECT_TRUE(MoveFileW(u"C:\\Temp\\Corvane\\Update.1", u"C:\\Temp\\Corvane\\Away"));
        EXPECT_EQ(testsupport::MakeJunction(u"C:\\Temp\\Corvane\\Update.1", u"C:\\Keep"), 0u);
    });
    EXPECT_TRUE(folder.Remove()) << "nothing is left at its path";
    machine->failures().SetWatcher(nullptr);
    EXPECT_TRUE(swapped);
    EXPECT_FALSE(Exists(kHeldFolder));
    EXPECT_EQ(machine->disk().ReadFile("C:\\Keep\\precious.txt"), "precious");

    // A folder no longer the one made is let go and left as it is.
    folder = ProtectedFolder::Make("C:\\Temp\\Corvane\\Update.2");
    folder.Release();
    EXPECT_FALSE(folder.Remove());
    EXPECT_TRUE(Exists("C:\\Temp\\Corvane\\Update.2"));
}

// A later start holds a folder it finds only when it is one the program made, reached by its path
// as written and holding the proof that names it.
TEST_F(SxiProtectedFolder, ALaterStartHoldsOnlyAFolderMadeAsThisOne) {
    ProtectedFolder made = ProtectedFolder::Make("C:\\Temp\\Corvane\\Made");
    const Sxi::FolderIdentity identity = made.Identity();
    EXPECT_TRUE(identity.known);
    EXPECT_EQ(Sxi::FolderIdentity::At("C:\\TEMP\\corvane\\Made\\"), identity);
    made.Release();
    ProtectedFolder::Make("C:\\Temp\\Elsewhere").Release();
    ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath("C:\\Temp\\Corvane\\Plain"));
    ASSERT_TRUE(Sxi::File::WriteAll("C:\\Temp\\Corvane\\File", Sxi::ByteArray("f", 1)));
    // Guarded as made but made by another elevated program (no proof), and one whose proof is a
    // copy of another folder's (only an administrator could have put it there).
    machine->disk().CreateFolder("C:\\Temp\\Corvane\\Foreign");
    machine->disk().SetAdministratorsOnly(machine->disk().Resolve("C:\\Temp\\Corvane\\Foreign").host);
    machine->disk().SetAdministratorsOwner(machine->disk().Resolve("C:\\Temp\\Corvane\\Foreign").host);
    ProtectedFolder::Make("C:\\Temp\\Corvane\\Copied").Release();
    ASSERT_TRUE(CopyFileW(u"C:\\Temp\\Corvane\\Made\\.corvane-made", u"C:\\Temp\\Corvane\\Copied\\.corvane-made", FALSE));
    ASSERT_TRUE(AsOtherProgram([] {
        return testsupport::MakeJunction(u"C:\\Temp\\Corvane\\Linked", u"C:\\Temp\\Elsewhere") == 0 &&
               testsupport::MakeJunction(u"C:\\Temp\\Through", u"C:\\Temp\\Corvane") == 0 &&
               CreateDirectoryW(u"\\\\?\\C:\\Temp\\Corvane\\Made.", nullptr) &&
               CreateDirectoryW(u"\\\\?\\C:\\Temp\\Corvane\\Made ", nullptr);
    }));
    const struct {
        const char* path;
        bool held;
    } cases[] = {
        {"C:\\Temp\\Corvane\\Made", true},
        {"c:\\temp\\CORVANE\\made", true},
        {"C:\\Temp\\Corvane\\Plain", false},
        {"C:\\Temp\\Corvane\\File", false},
        {"C:\\Temp\\Corvane\\Linked", false},
        {"C:\\Temp\\Through\\Made", false},
        {"C:\\Temp\\Corvane\\Missing", false},
        {"C:\\Temp\\Corvane\\Foreign", false},
        {"C:\\Temp\\Corvane\\Copied", false},
        // Listed as twins of "Made"; by these paths the system reaches "Made" itself.
        {"C:\\Temp\\Corvane\\Made.", false},
        {"C:\\Temp\\Corvane\\Made ", false},
    };
    for (const auto& c : cases) {
        ProtectedFolder folder = ProtectedFolder::HoldExisting(c.path);
        EXPECT_EQ(folder.IsHeld(), c.held) << c.path;
        if (c.held) {
            EXPECT_FALSE(AsOtherProgram([] { return MoveFileW(u"C:\\Temp\\Corvane", u"C:\\Temp\\Away"); }));
        }
    }
}

// A folder the user may change, held as itself where its path reaches it without a junction.
TEST_F(SxiProtectedFolder, AHeldFolderIsAPlainFolderItsPathReaches) {
    ASSERT_TRUE(Sxi::FileSystem::CreateDirectoryPath("C:\\Temp\\Elsewhere"));
    ASSERT_TRUE(AsOtherProgram([] {
        return testsupport::MakeJunction(u"C:\\Temp\\Linked", u"C:\\Temp\\Elsewhere") == 0 &&
               testsupport::MakeJunction(u"C:\\Through", u"C:\\Temp") == 0;
    }));
    using Outcome = Sxi::HeldFolder::Outcome;
    const struct {
        const char* path;
        Outcome outcome;
    } cases[] = {
        {"C:\\Temp\\Corvane", Outcome::Held},
        {"C:\\Temp\\Linked", Outcome::Linked},
        {"C:\\Through\\Corvane", Outcome::Linked},
        {"C:\\Temp\\Missing", Outcome::NotOpened},
    };
    for (const auto& c : cases) {
        Outcome outcome = Outcome::NotOpened;
        Sxi::HeldFolder folder = Sxi::HeldFolder::Hold(c.path, &outcome);
        EXPECT_EQ(outcome, c.outcome) << c.path;
        EXPECT_EQ(folder.IsHeld(), c.outcome == Outcome::Held) << c.path;
    }
    Sxi::HeldFolder held = Sxi::HeldFolder::Hold("C:\\Temp\\Corvane");
    EXPECT_FALSE(AsOtherProgram([] { return MoveFileW(u"C:\\Temp\\Corvane", u"C:\\Temp\\Away"); }));
    EXPECT_FALSE(AsOtherProgram([] { return MoveFileW(u"C:\\Temp", u"C:\\Away"); }));
    Sxi::HeldFolder moved = std::move(held);
    EXPECT_TRUE(moved.IsHeld());
    moved.Release();
    EXPECT_TRUE(AsOtherProgram([] { return MoveFileW(u"C:\\Temp\\Corvane", u"C:\\Temp\\Away"); }));
    EXPECT_EQ(moved.FolderPath(), String("C:\\Temp\\Corvane"));
}

}  // namespace
