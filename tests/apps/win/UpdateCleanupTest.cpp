// The clean-up of an unpacked update's folder: only a folder directly inside <Temp>\Corvane, its
// content deepest first, junctions marked as themselves and never walked into.
#include "apps/win/UpdateCleanup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/PendingDeletions.h"

namespace {

constexpr const char* kTemp = "C:\\Users\\tester\\AppData\\Local\\Temp";

std::string CleanupUtf8(const Sxi::String& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
    return out;
}

size_t CleanupPosition(const std::vector<std::string>& list, const std::string& path) {
    return static_cast<size_t>(std::find(list.begin(), list.end(), path) - list.begin());
}

TEST(WinUpdateCleanup, OnlyAnUnpackedUpdateFolderIsMarkedDeepestFirstWithoutFollowingJunctions) {
    sim::ScopedMachine machine;
    const std::string update = std::string(kTemp) + "\\Corvane\\Setup.0123";
    machine->disk().WriteFile(update + "\\Setup.exe", "exe");
    machine->disk().WriteFile(update + "\\res\\lcid\\1033\\Strings.sus", "s");
    machine->disk().WriteFile("C:\\Users\\tester\\Documents\\thesis.doc", "precious");
    machine->disk().CreateJunction(update + "\\docs", "C:\\Users\\tester\\Documents");

    struct Case {
        const char* what;
        std::string programFolder;
        bool marked;
    };
    const Case cases[] = {
        {"elsewhere", "C:\\Program Files\\Corvane\\Corvane Connect Setup", false},
        {"one level deeper", update + "\\res", false},
        {"a Corvane folder outside the temporary folder", "C:\\Users\\tester\\Corvane\\Setup.0123", false},
        {"the temporary folder's Corvane itself", std::string(kTemp) + "\\Corvane", false},
        {"a junction named like an update", update + "\\docs", false},
        {"the update", update, true},
    };
    for (const Case& c : cases) {
        const auto marked = ScheduleFolderDeletionAtReboot(Sxi::String::FromUtf8(c.programFolder.c_str()),
                                                           Sxi::String::FromUtf8(kTemp));
        EXPECT_EQ(!marked.empty(), c.marked) << c.what;
    }
    EXPECT_TRUE(IsUnpackedUpdateFolder("c:\\users\\TESTER\\appdata\\local\\temp\\CORVANE\\setup.0123", kTemp))
        << "the same folder written in another case";
    const std::vector<std::string> pending = machine->State<sim::PendingDeletions>().List();
    ASSERT_EQ(pending.size(), 7u) << "Setup.exe, res, lcid, 1033, Strings.sus, the junction and the folder";
    for (const char* inside : {"\\Setup.exe", "\\res", "\\res\\lcid", "\\res\\lcid\\1033", "\\res\\lcid\\1033\\Strings.sus", "\\docs"})
        EXPECT_LT(CleanupPosition(pending, update + inside), pending.size()) << inside;
    EXPECT_LT(CleanupPosition(pending, update + "\\res\\lcid\\1033\\Strings.sus"), CleanupPosition(pending, update + "\\res\\lcid\\1033"));
    EXPECT_LT(CleanupPosition(pending, update + "\\res\\lcid"), CleanupPosition(pending, update + "\\res"));
    EXPECT_EQ(pending.back(), update) << "the folder last";
    for (const std::string& path : pending) EXPECT_EQ(path.find("thesis"), std::string::npos) << path;

    machine->Reboot();
    EXPECT_FALSE(machine->disk().Exists(update)) << "everything went, folders once empty";
    EXPECT_EQ(machine->disk().ReadFile("C:\\Users\\tester\\Documents\\thesis.doc"), "precious");
}

TEST(WinUpdateCleanup, TheWalkIsBoundedInDepth) {
    sim::ScopedMachine machine;
    std::string deep = "C:\\Deep";
    for (int i = 0; i < kMaxCleanupDepth + 5; ++i) deep += "\\d";
    machine->disk().WriteFile(deep + "\\bottom.txt", "x");
    const auto listed = ListFolderTree("C:\\Deep");
    EXPECT_EQ(listed.size(), static_cast<size_t>(kMaxCleanupDepth));
    for (const Sxi::String& path : listed) EXPECT_EQ(CleanupUtf8(path).find("bottom"), std::string::npos);
}

}  // namespace
