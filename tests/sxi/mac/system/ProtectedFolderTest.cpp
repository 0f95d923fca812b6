// The Mac's held update folder: its owner's alone (0700) and, when something else took its place
// before it was opened, refused; removed without following a link in it. A folder others may
// change is held only where its path names it without a link.
#include "sxi/core/ProtectedFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/mac/posix.h"
#include "sxi/core/HeldFolder.h"
#include "tests/host/mac/MacTest.h"

namespace {

using Sxi::ProtectedFolder;

// The folder under test; its parent is made by SetUp, and no test leaves Update.1 behind, so every
// test starts with the path absent.
constexpr char kHeldFolder[] = "/private/tmp/Corvane/Update.1";

class MacProtectedFolder : public mactest::MacTest {
protected:
    void SetUp() override {
        MacTest::SetUp();
        // Mode 0755 on the parent lets the tests rename, re-create and link Update.1 inside it as
        // the same user.
        posix::mkdir("/private/tmp/Corvane", 0755);
    }
};

TEST_F(MacProtectedFolder, ItIsTheOwnersAloneAndHeldUntilReleased) {
    // The outcome starts at NotMade, so asserting Held proves that Make wrote it.
    ProtectedFolder::Outcome outcome = ProtectedFolder::Outcome::NotMade;
    ProtectedFolder folder = ProtectedFolder::Make(kHeldFolder, &outcome);
    ASSERT_EQ(outcome, ProtectedFolder::Outcome::Held);
    struct stat info {};
    ASSERT_EQ(posix::lstat(kHeldFolder, &info), 0);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits, so 0700 also means none of the special bits are set.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, posix::geteuid());
    EXPECT_TRUE(folder.IsStillTheFolderMade());
    // A second Make on a path that already exists must report NotMade; the folder it returns is
    // discarded.
    ProtectedFolder::Make(kHeldFolder, &outcome);
    EXPECT_EQ(outcome, ProtectedFolder::Outcome::NotMade) << "nothing may be there already";
    folder.Release();
    EXPECT_FALSE(folder.IsHeld());
}

TEST_F(MacProtectedFolder, WhatTookTheFoldersPlaceBeforeItWasOpenedIsRefused) {
    const struct {
        const char* what;
        std::function<void()> swap;
        ProtectedFolder::Outcome outcome;
    } swaps[] = {
        {"a folder others may enter",
         [] {
             // A 0755 folder now has the same name; the expected outcome is NotTheFolderMade, so
             // an opened folder is refused when it is not the one Make created.
             posix::rename(kHeldFolder, "/private/tmp/Corvane/Away");
             posix::mkdir(kHeldFolder, 0755);
         },
         ProtectedFolder::Outcome::NotTheFolderMade},
        {"a link to another folder",
         [] {
             posix::rename(kHeldFolder, "/private/tmp/Corvane/Away");
             // A link now has the folder's name; the expected outcome is NotOpened, so the link is
             // refused at the open itself.
             posix::symlink("/private/tmp/Corvane/Away", kHeldFolder);
         },
         ProtectedFolder::Outcome::NotOpened},
    };
    for (const auto& swap : swaps) {
        SCOPED_TRACE(swap.what);
        bool swapped = false;
        // The swap runs once, at the first "open" point, after Make has created the folder and
        // before it opens it.
        machine->failures().SetWatcher([&](std::string_view point) {
            if (point != "open" || swapped) return;
            swapped = true;
            swap.swap();
        });
        // The outcome starts at Held, so each case's failing outcome must be written by Make.
        ProtectedFolder::Outcome outcome = ProtectedFolder::Outcome::Held;
        EXPECT_TRUE(ProtectedFolder::Make(kHeldFolder, &outcome).IsNull());
        machine->failures().SetWatcher(nullptr);
        EXPECT_TRUE(swapped);
        EXPECT_EQ(outcome, swap.outcome);
        struct stat info {};
        EXPECT_EQ(posix::lstat(kHeldFolder, &info), 0) << "what is there is left alone";
        // Cleanup covers both cases: unlink removes the link and rmdir removes the folder, and
        // whichever call does not apply simply fails.
        posix::unlink(kHeldFolder);
        posix::rmdir(kHeldFolder);
        posix::rmdir("/private/tmp/Corvane/Away");
    }
}

TEST_F(MacProtectedFolder, ItIsRemovedWithoutFollowingALinkInIt) {
    posix::mkdir("/private/tmp/Keep", 0755);
    const int kept = posix::open("/private/tmp/Keep/precious.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(kept, 0);
    posix::close(kept);
    ProtectedFolder folder = ProtectedFolder::Make(kHeldFolder);
    ASSERT_TRUE(folder.IsHeld());
    // A subfolder holding a link that leads out to /private/tmp/Keep; Remove must delete the link
    // and never descend through it.
    ASSERT_EQ(posix::mkdir("/private/tmp/Corvane/Update.1/Setup.app", 0755), 0);
    ASSERT_EQ(posix::symlink("/private/tmp/Keep", "/private/tmp/Corvane/Update.1/Setup.app/Linked"), 0);
    EXPECT_TRUE(folder.Remove());
    struct stat info {};
    EXPECT_NE(posix::lstat(kHeldFolder, &info), 0);
    // The file behind the link survives the removal.
    EXPECT_EQ(posix::lstat("/private/tmp/Keep/precious.txt", &info), 0);
}

TEST_F(MacProtectedFolder, AHeldFolderIsOneItsPathNamesWithoutALink) {
    // /private/tmp/Linked names the same folder, but through a link.
    ASSERT_EQ(posix::symlink("/private/tmp/Corvane", "/private/tmp/Linked"), 0);
    using Outcome = Sxi::HeldFolder::Outcome;
    Outcome outcome = Outcome::NotOpened;
    EXPECT_TRUE(Sxi::HeldFolder::Hold("/private/tmp/Corvane", &outcome).IsHeld());
    EXPECT_EQ(outcome, Outcome::Held);
    EXPECT_FALSE(Sxi::HeldFolder::Hold("/private/tmp/Linked", &outcome).IsHeld());
    // Any outcome except Held is accepted for the path that goes through a link.
    EXPECT_NE(outcome, Outcome::Held);
    posix::unlink("/private/tmp/Linked");
}

}  // namespace
