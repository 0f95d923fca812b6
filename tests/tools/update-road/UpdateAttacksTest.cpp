// Attacks on the update road by another program of the same user, without elevation: junctions put
// where the elevated program works in the user's temporary folder, before the run, at every call
// it makes, before a later start's clean-up and before the computer restarts. Each is aimed at an
// administrators-only folder (the vault) that holds precious files: after every attack they are
// untouched, nothing was made in the vault, and the update went on or stopped with its log line.
//
// The vault's files bear the names the road uses (its archive's): the platform's object-namespace
// links would let an attacker give any file such a name, which the stand-in does not model.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/sim/Machine.h"
#include "host/sim/PendingDeletions.h"
#include "host/win/files.h"
#include "host/win/security.h"
#include "host/win/wide.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tests/support/Junctions.h"
#include "tests/tools/update-road/RoadOnALoadedMachine.h"
#include "tools/update-road/lib/UpdateRoad.h"

namespace {

using AttackStrings = std::vector<std::string>;
using updateroad::InstanceReport;
using updateroad::RoadOptions;
using updateroad::UpdateRoad;

const std::string kAttackTemp = "C:\\Users\\anna\\AppData\\Local\\Temp";
const std::string kAttackCorvane = kAttackTemp + "\\Corvane";
const std::string kVault = "C:\\ProgramData\\Vault";
// What the vault holds, and all it may hold after every attack.
const AttackStrings kVaultFiles = {"Setup-2.0.0.7.zip", "Setup-2.0.0.7\\precious.txt", "precious.txt"};
const AttackStrings kVaultListing = {"Setup-2.0.0.7.zip", "Setup-2.0.0.7\\", "Setup-2.0.0.7\\precious.txt",
                                     "precious.txt"};

bool AttackLogHas(const AttackStrings& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The attacker: another program of the user, without elevation.
DWORD AttackJunction(const std::string& link, const std::string& target) {
    hostwin::ScopedUnelevatedCaller other;
    return testsupport::MakeJunction(hostwin::FromUtf8(link), hostwin::FromUtf8(target));
}
bool AttackMove(const std::string& from, const std::string& to) {
    hostwin::ScopedUnelevatedCaller other;
    return MoveFileW(hostwin::FromUtf8(from).c_str(), hostwin::FromUtf8(to).c_str()) != FALSE;
}
// Moves a folder away and puts a junction to the vault at its name; false when the move is refused.
bool AttackSwap(const std::string& folder) {
    if (!AttackMove(folder, folder + ".away")) return false;
    EXPECT_EQ(AttackJunction(folder, kVault), 0u) << folder;
    return true;
}

// The road's update folder of this offer once it exists (none moved away), or empty.
std::string AttackUpdateFolder(sim::Machine& machine) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(machine.disk().Resolve(kAttackCorvane).host, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Setup-2.0.0.7.", 0) == 0 && name.find(".away") == std::string::npos &&
            entry.is_directory(error))
            return kAttackCorvane + "\\" + name;
    }
    return {};
}

class UpdateAttacks : public testing::Test {
protected:
    void Start(RoadOptions options = RoadOptions()) {
        road_.reset();  // the previous road gives its machine back first
        road_ = std::make_unique<UpdateRoad>(RoadOnALoadedMachine(std::move(options)));
        ASSERT_TRUE(road_->Ready()) << road_->Error();
        sim::Disk& disk = road_->Machine().disk();
        for (const std::string& file : kVaultFiles) disk.WriteFile(kVault + "\\" + file, "precious " + file);
        disk.SetAdministratorsOnly(disk.Resolve(kVault).host);
        disk.SetAdministratorsOwner(disk.Resolve(kVault).host);
        // The user's temporary folder, as the user has it.
        disk.CreateFolder(kAttackCorvane);
    }

    // The vault as it was, and the run's outcome: a relaunch, or none with its line in the log.
    void ExpectSafe(const InstanceReport& report, const std::optional<std::string>& stopLine) {
        EXPECT_EQ(road_->FilesUnder(kVault), kVaultListing) << "nothing made in the vault, nothing taken from it";
        for (const std::string& file : kVaultFiles)
            EXPECT_EQ(road_->Machine().disk().ReadFile(kVault + "\\" + file), "precious " + file) << file;
        if (stopLine) {
            EXPECT_FALSE(report.relaunch);
            EXPECT_TRUE(AttackLogHas(report.log, *stopLine)) << *stopLine;
            EXPECT_TRUE(AttackLogHas(report.steps, "WiringInstructions")) << "the run goes on";
        } else {
            EXPECT_TRUE(report.relaunch) << "the update goes on";
        }
    }

    std::unique_ptr<UpdateRoad> road_;
};

const std::string kSkippedCorvane =
    "0 Software update skipped: \"" + kAttackCorvane + "\" is not a plain folder reached by its own path.";
const std::string kReplaced = "\" was replaced by another program before it could be held.";

// Junctions in place before the run: at the update folder, at the temporary folder itself, and at
// the names an earlier build gave its archive and its folder.
TEST_F(UpdateAttacks, JunctionsPlacedBeforeTheRun) {
    const struct {
        const char* what;
        std::function<void()> plant;
        std::optional<std::string> stopLine;
    } rows[] = {
        {"a junction at <Temp>\\Corvane",
         [] {
             ASSERT_TRUE(AttackMove(kAttackCorvane, kAttackCorvane + ".away"));
             ASSERT_EQ(AttackJunction(kAttackCorvane, kVault), 0u);
         },
         kSkippedCorvane},
        {"a junction at <Temp>",
         [] {
             ASSERT_TRUE(AttackMove(kAttackTemp, kAttackTemp + ".away"));
             ASSERT_EQ(AttackJunction(kAttackTemp, kVault), 0u);
         },
         "0 Software update skipped: \"" + kAttackTemp + "\" is not a plain folder reached by its own path."},
        {"a junction at the earlier archive's name",
         [] { ASSERT_EQ(AttackJunction(kAttackCorvane + "\\Setup-2.0.0.7.zip", kVault), 0u); }, std::nullopt},
        {"a junction at the earlier folder's name",
         [] { ASSERT_EQ(AttackJunction(kAttackCorvane + "\\Setup-2.0.0.7", kVault), 0u); }, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Start();
        row.plant();
        const InstanceReport report = road_->RunInstance("");
        ExpectSafe(report, row.stopLine);
        EXPECT_EQ(road_->Machine().Reboot(), AttackStrings{}) << "nothing left for the restart";
        ExpectSafe(report, row.stopLine);
    }
}

// At every call the program makes from the archive's download until the update's folder is gone
// again (an older offer, whose folder is emptied and removed), the attacker tries to move
// <Temp>\Corvane or the update's folder away and put a junction to the vault in its place, until one
// move goes through; the next run tries from the call after that one, until a run has none. (From
// the folder's making to the relaunch of an update that goes on, UpdateRoadTest tries the moves.)
TEST_F(UpdateAttacks, ASwapTriedAfterEveryCall) {
    const std::string notNewer = "0 Downloaded software update is not newer than the running version";
    int runs = 0;
    for (int first = 0;;) {
        SCOPED_TRACE("from call " + std::to_string(first));
        std::mutex mutex;
        bool downloading = false;
        int call = -1;
        std::optional<int> swappedAt;
        std::string made;  // the update's folder, once seen
        bool done = false;
        RoadOptions options;
        options.faults = {"older"};
        options.hooks.atEachCall = [&] {
            std::lock_guard lock(mutex);
            if (!downloading) return;
            ++call;
            const std::string folder = AttackUpdateFolder(road_->Machine());
            // Once the update's folder is gone, the update has done its last delete.
            done = done || (!made.empty() && folder != made);
            if (made.empty()) made = folder;
            if (done || swappedAt || call < first) return;
            if (AttackSwap(kAttackCorvane) || (!folder.empty() && AttackSwap(folder))) swappedAt = call;
        };
        Start(options);
        road_->Service().OnRequest([&](const updatesim::RequestRecord& request) {
            std::lock_guard lock(mutex);
            if (request.kind == "archive") downloading = true;
        });
        const InstanceReport report = road_->RunInstance("");
        ASSERT_GT(call, 10) << "the program made its calls";
        EXPECT_EQ(road_->Machine().Reboot(), AttackStrings{});
        if (!swappedAt) {
            ExpectSafe(report, notNewer);
            break;
        }
        // Stopped at a swap before the folder was held (one line says so), or as an older offer is,
        // with a junction left where the emptied folder was let go.
        ExpectSafe(report, AttackLogHas(report.log, kReplaced) ? kReplaced : notNewer);
        first = *swappedAt + 1;
        ASSERT_LT(++runs, 4) << "moves went through at calls " << *swappedAt << " and before";
    }
}

// After the update ran, before a later start of the program removes what it left, and before the
// computer restarts: the left folder, or <Temp>\Corvane, moved away and a junction to the vault put
// in its place.
TEST_F(UpdateAttacks, JunctionsPlacedAfterTheUpdateRan) {
    const struct {
        const char* what;
        bool corvane;     // <Temp>\Corvane moved, else the update's folder
        bool laterStart;  // a later start of the program, else a restart of the computer
    } rows[] = {
        {"the left folder, before a later start", false, true},
        {"<Temp>\\Corvane, before a later start", true, true},
        {"the left folder, before a restart", false, false},
        {"<Temp>\\Corvane, before a restart", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Start();
        const InstanceReport first = road_->RunInstance("");
        ASSERT_TRUE(first.relaunch);
        road_->RunRelaunched(*first.relaunch);
        const std::string left = first.relaunch->image.substr(0, first.relaunch->image.rfind('\\'));
        ASSERT_TRUE(AttackSwap(row.corvane ? kAttackCorvane : left)) << "nothing holds them once the update ended";
        if (row.laterStart) {
            road_->Machine().clock().Advance(1000);
            const InstanceReport later = road_->RunInstance("");
            ExpectSafe(later, row.corvane ? std::optional(kSkippedCorvane) : std::nullopt);
            if (!row.corvane) {
                EXPECT_TRUE(AttackLogHas(later.log, "Removed the folder \"" + left + ".away\" a software update left."))
                    << "the folder moved away is still one the program made";
            }
        } else {
            road_->Machine().Reboot();
            ExpectSafe(first, std::nullopt);
        }
    }
}

// From the update service's answer until the update's folder is made, at every call the program
// makes, the attacker tries to turn <Temp>\Corvane itself into a junction to the vault where it
// stands (that needs only the right to write the folder's attributes, which holding it does not
// withhold, and an empty folder); after a try that went through, the next run tries from the call
// after it. Before the folder is held and kept filled the update stops with its line; from then on
// every try is refused, and the update goes on.
TEST_F(UpdateAttacks, UpdateFolderTurnedIntoAJunctionWhereItStands) {
    int runs = 0;
    for (int first = 0;;) {
        SCOPED_TRACE("from call " + std::to_string(first));
        std::mutex mutex;
        bool answered = false;
        int call = -1;
        std::optional<int> turnedAt;
        std::vector<DWORD> refusals;
        RoadOptions options;
        options.hooks.atEachCall = [&] {
            std::lock_guard lock(mutex);
            if (!answered || turnedAt || !AttackUpdateFolder(road_->Machine()).empty() || ++call < first) return;
            const DWORD refused = AttackJunction(kAttackCorvane, kVault);
            if (refused == 0)
                turnedAt = call;
            else
                refusals.push_back(refused);
        };
        Start(options);
        road_->Service().OnRequest([&](const updatesim::RequestRecord& request) {
            std::lock_guard lock(mutex);
            if (request.kind == "query") answered = true;
        });
        const InstanceReport report = road_->RunInstance("");
        if (!turnedAt) {
            ExpectSafe(report, std::nullopt);
            EXPECT_GT(refusals.size(), 5u) << "tried at every call";
            EXPECT_EQ(refusals, std::vector<DWORD>(refusals.size(), ERROR_DIR_NOT_EMPTY));
            break;
        }
        ExpectSafe(report, kSkippedCorvane);
        first = *turnedAt + 1;
        ASSERT_LT(++runs, 25) << "turned into a junction at call " << *turnedAt << " and before";
    }
}

// Beside the folder the update left, as another program of the user can put them before the
// relaunched update starts: a twin of that folder named with a trailing dot or space (made by a
// "\\?\" path; every other path drops the dot or space and reaches the update's folder), or another
// elevated program's protected folder holding a precious file, moved in from the temporary folder.
// Neither the relaunched update nor a later start removes them, the update's folder keeps every
// file while it runs, and a later start removes that folder alone.
TEST_F(UpdateAttacks, FoldersPutBesideTheLeftOne) {
    const std::string installer = kAttackTemp + "\\Installer";
    const struct {
        const char* what;
        const char* twin;  // the twin's last character, or none for the other program's folder
    } rows[] = {
        {"a twin named with a trailing dot", "."},
        {"a twin named with a trailing space", " "},
        {"another program's protected folder moved in", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Start();
        sim::Disk& disk = road_->Machine().disk();
        disk.WriteFile(installer + "\\precious.txt", "precious");
        disk.SetAdministratorsOnly(disk.Resolve(installer).host);
        disk.SetAdministratorsOwner(disk.Resolve(installer).host);
        const InstanceReport first = road_->RunInstance("");
        ASSERT_TRUE(first.relaunch);
        const std::string left = first.relaunch->image.substr(0, first.relaunch->image.rfind('\\'));
        const AttackStrings files = road_->FilesUnder(left);
        if (row.twin) {
            hostwin::ScopedUnelevatedCaller other;
            ASSERT_TRUE(CreateDirectoryW(hostwin::FromUtf8("\\\\?\\" + left + row.twin).c_str(), nullptr));
        } else {
            ASSERT_TRUE(AttackMove(installer, kAttackCorvane + "\\Installer"));
        }

        const InstanceReport relaunched = road_->RunRelaunched(*first.relaunch);
        EXPECT_TRUE(AttackLogHas(relaunched.steps, "WiringInstructions")) << "the update runs on";
        EXPECT_EQ(road_->FilesUnder(left), files) << "the running update keeps every file";
        road_->Machine().clock().Advance(1000);
        const InstanceReport later = road_->RunInstance("");
        ExpectSafe(later, std::nullopt);
        AttackStrings removals;
        for (const InstanceReport* report : {&relaunched, &later})
            for (const std::string& line : report->log)
                if (line.find("Removed the folder") != std::string::npos) removals.push_back(line);
        EXPECT_EQ(removals, AttackStrings{"2 Removed the folder \"" + left + "\" a software update left."});
        if (row.twin)
            EXPECT_TRUE(disk.Exists("\\\\?\\" + left + row.twin)) << "the user's twin stays";
        else
            EXPECT_EQ(disk.ReadFile(kAttackCorvane + "\\Installer\\precious.txt"), "precious");
    }
}

}  // namespace
