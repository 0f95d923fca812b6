// The ownership rules root code asks before it trusts a file or writes into a folder, and the walk
// that opens a folder through nothing but folders a rule accepts.
#include "sxi/mac/system/OwnershipRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mac/posix.h"
#include "tests/host/mac/MacTest.h"

namespace {

using namespace Sxi::MacOsX;

// Only mode, owner and group are set and every other field is zero, so each rule must decide from
// these three alone.
struct stat Status(mode_t mode, uid_t uid, gid_t gid) {
    struct stat info {};
    info.st_mode = mode;
    info.st_uid = uid;
    info.st_gid = gid;
    return info;
}

TEST(MacOwnershipRules, EachRuleOnTheModesThatMatter) {
    struct Case {
        const char* what;
        mode_t mode;
        uid_t uid;
        gid_t gid;
        // The booleans follow the order of the rule calls in the loop. Group 0 counts as root
        // only, so 0775 with group 0 still passes onlyRoot, while admin (80) or daemon (1) group
        // write counts as another writer.
        bool rootOnly, ownerOnly, notWritableByOthers, notWorldWritable, onlyRoot, othersMayReplace, shared;
    } cases[] = {
        {"root's file 0755", S_IFREG | 0755, 0, 0, true, true, true, true, true, false, false},
        {"root's file 0775, wheel (only root is in it)", S_IFREG | 0775, 0, 0, false, false, true, true, true, false, false},
        {"root's file 0775, admin", S_IFREG | 0775, 0, 80, false, false, false, true, false, false, false},
        {"root's file 0775, daemon", S_IFREG | 0775, 0, 1, false, false, false, true, false, false, false},
        {"root's file 0757", S_IFREG | 0757, 0, 0, false, false, false, false, false, false, false},
        {"a user's file 0755", S_IFREG | 0755, 501, 20, false, true, true, true, false, false, false},
        {"a user's file 0664", S_IFREG | 0664, 501, 20, false, false, false, true, false, false, false},
        {"root's folder 0755, admin", S_IFDIR | 0755, 0, 80, true, true, true, true, true, false, false},
        {"root's folder 0775, admin (/Library/Logs)", S_IFDIR | 0775, 0, 80, false, false, false, true, false, true, false},
        {"root's folder 0775, wheel", S_IFDIR | 0775, 0, 0, false, false, true, true, true, false, false},
        {"root's folder 01775, admin (/Library/Caches)", S_IFDIR | 01775, 0, 80, true, false, false, true, false, false, true},
        {"root's folder 01755, wheel", S_IFDIR | 01755, 0, 0, true, true, true, true, true, false, false},
        {"root's folder 0777", S_IFDIR | 0777, 0, 0, false, false, false, false, false, true, false},
        {"root's folder 01777 (/private/tmp)", S_IFDIR | 01777, 0, 0, true, false, false, false, false, false, true},
        {"a user's folder 01777", S_IFDIR | 01777, 501, 20, false, false, false, false, false, false, true},
        // The sticky bit means nothing on a file: others may write it.
        {"root's file 01777", S_IFREG | 01777, 0, 0, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const struct stat info = Status(c.mode, c.uid, c.gid);
        EXPECT_EQ(IsRootOnly(info), c.rootOnly);
        EXPECT_EQ(IsOwnerOnly(info), c.ownerOnly);
        EXPECT_EQ(IsNotWritableByOthers(info), c.notWritableByOthers);
        EXPECT_EQ(IsNotWorldWritable(info), c.notWorldWritable);
        EXPECT_EQ(OnlyRootMayWrite(info), c.onlyRoot);
        // Only folders are asked about entry replacement and sharing. For example, 0775 admin lets
        // group members replace entries, while 01775 admin adds the sticky bit, which stops that
        // and makes the folder shared.
        if (S_ISDIR(c.mode)) {
            EXPECT_EQ(OthersMayReplaceEntries(info), c.othersMayReplace);
            EXPECT_EQ(IsSharedFolder(info), c.shared);
        }
    }
}

class MacOpenFolderChecked : public mactest::MacTest {
protected:
    // Opens the folder and lists every path the rule was asked about; the descriptor is closed.
    int Open(const std::string& folder, std::vector<std::string>& asked, std::string& refused, const std::string& refuse = "") {
        // The rule accepts every path except the one equal to refuse. Every asked path starts with
        // a slash, so the empty default refuses none.
        const int fd = OpenFolderChecked(
            folder,
            [&](const std::string& path, const struct stat& info) {
                asked.push_back(path);
                EXPECT_TRUE(S_ISDIR(info.st_mode)) << path;
                return path != refuse;
            },
            &refused);
        // errno is kept across close, because the tests read the open's error after the helper
        // returns.
        const int error = errno;
        if (fd >= 0) posix::close(fd);
        errno = error;
        return fd;
    }
};

TEST_F(MacOpenFolderChecked, AsksAboutEveryFolderFromTheTopAndStopsAtTheFirstRefusalOrLink) {
    disk().CreateFolder("/Library/Corvane/Inner");
    disk().CreateLink("/Library/Corvane/Link", "Inner");
    std::vector<std::string> asked;
    std::string refused;
    // Doubled slashes, "." and a trailing slash are folded away, and the rule is asked once for
    // each folder from the root down.
    EXPECT_GE(Open("/Library//Corvane/./Inner/", asked, refused), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"/", "/Library", "/Library/Corvane", "/Library/Corvane/Inner"}));
    EXPECT_EQ(refused, "");

    asked.clear();
    // A refusal fails with EACCES, names the refused folder and ends the walk there.
    EXPECT_LT(Open("/Library/Corvane/Inner", asked, refused, "/Library/Corvane"), 0);
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(refused, "/Library/Corvane");
    EXPECT_EQ(asked.back(), "/Library/Corvane") << "nothing below a refused folder is opened";

    // A link is refused wherever it is, the system's own (/tmp) too.
    for (const char* path : {"/Library/Corvane/Link", "/tmp"}) {
        refused.clear();
        // Each link is refused under its own path, even when it is the last part.
        EXPECT_LT(Open(path, asked, refused), 0) << path;
        EXPECT_EQ(errno, EACCES) << path;
        EXPECT_EQ(refused, path);
    }
    refused.clear();
    // A missing folder is no refusal, so refused stays empty.
    EXPECT_LT(Open("/Library/Missing", asked, refused), 0);
    EXPECT_EQ(errno, ENOENT);
    // Any ".." is rejected outright rather than resolved, as is a relative path.
    EXPECT_LT(Open("/Library/Corvane/../Corvane", asked, refused), 0);
    EXPECT_EQ(errno, EINVAL) << "no way back out of a checked folder";
    EXPECT_LT(Open("Library", asked, refused), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(refused, "");
}

}  // namespace
