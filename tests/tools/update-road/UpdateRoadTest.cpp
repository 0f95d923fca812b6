// The self-update end to end on the "update-road" scenario: the real prepare step against the
// update service simulator over HTTPS. With an update the program relaunches into it and the new
// instance runs as the update, and a later start removes its folder; with any fault, failure or
// cancel the run goes on with the running program, one log line names the cause and nothing is left
// in the update folder. Attacks on the road are in UpdateAttacksTest.cpp.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/PendingDeletions.h"
#include "host/sim/Processes.h"
#include "host/win/files.h"
#include "host/win/security.h"
#include "host/win/types.h"
#include "sxi/core/FileSystem.h"
#include "setup/engine/Setup.h"
#include "tests/setup/engine/support/HeadlessHost.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tests/tools/update-road/RoadOnALoadedMachine.h"
#include "tools/update-road/lib/UpdateRoad.h"

namespace {

using setuptest::ContainsInOrder;
using Strings = std::vector<std::string>;
using updateroad::InstanceReport;
using updateroad::RoadOptions;
using updateroad::UpdateRoad;

const char kTemp[] = "C:\\Users\\anna\\AppData\\Local\\Temp";
const char kFolder[] = "C:\\Users\\anna\\AppData\\Local\\Temp\\Corvane";
const char kFallback[] = "Software update could not be downloaded and extracted. Falling back to current version of setup...";

bool HasLine(const Strings& lines, const std::string& text) {
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

bool RanOn(const InstanceReport& report) {
    return HasLine(report.steps, "WiringInstructions") && HasLine(report.steps, "FinalizeSetup");
}

// The road in its own fixture, with a sentinel folder beside the update folder that no failure may
// touch.
class UpdateRoadTest : public testing::Test {
protected:
    void Start(RoadOptions options = RoadOptions()) {
        road_.reset();  // the previous road gives its machine back first
        road_ = std::make_unique<UpdateRoad>(RoadOnALoadedMachine(std::move(options)));
        ASSERT_TRUE(road_->Ready()) << road_->Error();
        road_->Machine().disk().WriteFile(std::string(kTemp) + "\\Corvane-keep\\kept.txt", "kept");
        road_->Machine().disk().WriteFile(std::string(kTemp) + "\\CorvaneUpdate.zip", "kept");
    }

    // The run went on without an update, and the update folder and its neighbours are as they were.
    void ExpectFallBack(const InstanceReport& report) {
        EXPECT_FALSE(report.relaunch);
        EXPECT_TRUE(RanOn(report)) << "the run goes on to the wiring step";
        EXPECT_EQ(report.exitCode, 0);
        EXPECT_EQ(road_->FilesUnder(kFolder), Strings{});
        EXPECT_EQ(road_->FilesUnder(std::string(kTemp) + "\\Corvane-keep"), Strings{"kept.txt"});
        EXPECT_TRUE(road_->Machine().disk().Exists(std::string(kTemp) + "\\CorvaneUpdate.zip"));
    }

    std::unique_ptr<UpdateRoad> road_;
};

// The folder of the update the first instance started: <update folder>\<stem>.<32 hex digits>.
std::string StartedFolder(const InstanceReport& report) {
    const std::string& image = report.relaunch->image;
    return image.substr(0, image.rfind('\\'));
}

TEST_F(UpdateRoadTest, AnUpdateIsDownloadedVerifiedUnpackedAndRunAsTheUpdate) {
    Start();
    const std::string earlier = std::string(kFolder) + "\\Setup-2.0.0.7";
    // What lies at the names an earlier build used is left alone, and the update goes on.
    road_->Machine().disk().WriteFile(earlier + ".zip", "old archive");
    road_->Machine().disk().WriteFile(earlier + "\\stale.txt", "old file");
    const InstanceReport first = road_->RunInstance("");
    ASSERT_TRUE(first.relaunch);
    EXPECT_EQ(road_->Machine().disk().ReadFile(earlier + "\\stale.txt"), "old file");
    EXPECT_EQ(road_->Machine().disk().ReadFile(earlier + ".zip"), "old archive");
    const std::string folder = StartedFolder(first);
    // A name nobody could have known beforehand.
    ASSERT_EQ(folder.size(), earlier.size() + 33) << folder;
    EXPECT_EQ(folder.substr(0, earlier.size() + 1), earlier + ".");
    EXPECT_EQ(folder.find_first_not_of("0123456789ABCDEF", earlier.size() + 1), std::string::npos) << folder;
    const std::string url = road_->Server().BaseUrl() + "/files/Setup-2.0.0.7.zip";
    EXPECT_TRUE(ContainsInOrder(
        first.log,
        {"2 Checking for software updates at \"" + road_->Server().BaseUrl() + "/redir/update/ferrel/quenbar/\"...",
         "2 A software update is available at \"" + url + "\".",
         "2 Attempting to download software update \"" + url + "\"...",
         "2 Downloaded software update passed its CRC check.",
         "2 Downloaded software update passed its signature check.",
         "2 Downloaded software update was successfully unzipped to \"" + folder + "\".",
         "2 Launching setup executable with command-line: \"" + folder + "\\Setup.exe\" -lcid 1033 -isupdate"}));
    EXPECT_TRUE(HasLine(first.log, "2 Software update was successfully downloaded ("));
    EXPECT_EQ(first.relaunch->commandLine, "\"" + folder + "\\Setup.exe\" -lcid 1033 -isupdate");
    EXPECT_FALSE(RanOn(first)) << "the run ends after the prepare step";
    EXPECT_EQ(first.pagesShown, (std::vector<int32_t>{SetupPage::Eula, SetupPage::PrepareSetup,
                                                      SetupPage::DownloadingUpdate, SetupPage::Cancelling}));
    // The archive never lay in the folder (the only one there is the earlier build's), and nothing
    // is left for the restart.
    for (const std::string& name : road_->FilesUnder(kFolder))
        EXPECT_TRUE(name.find(".zip") == std::string::npos || name == "Setup-2.0.0.7.zip") << name;
    EXPECT_EQ(road_->Machine().State<sim::PendingDeletions>().List(), Strings{});

    const InstanceReport second = road_->RunRelaunched(*first.relaunch);
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_FALSE(HasLine(second.log, "Detected another instance")) << "the first released the mutex";
    EXPECT_TRUE(ContainsInOrder(second.log, {"2 Parsing command line: -lcid 1033 -isupdate",
                                             "2 Running as update since command-line switch \"isupdate\" is present.",
                                             "2 Skipping update check because setup was launched as an update."}));
    EXPECT_TRUE(ContainsInOrder(second.globalWrites, {"Version=2.0.0.7", "IsUpdate=true"}));
    EXPECT_TRUE(RanOn(second));
    EXPECT_FALSE(second.relaunch);
    EXPECT_EQ(road_->Service().Count("query"), 1) << "the update never asks again";
    EXPECT_TRUE(road_->Machine().disk().Exists(folder + "\\Setup.exe")) << "the update keeps its own folder";
    EXPECT_EQ(road_->Machine().Reboot(), Strings{}) << "nothing happens at the restart";

    // A later start removes the update's folder, and another download of the same offer unpacks
    // into another new folder.
    road_->Machine().clock().Advance(1000);
    const InstanceReport again = road_->RunInstance("");
    ASSERT_TRUE(again.relaunch);
    EXPECT_TRUE(HasLine(again.log, "2 Removed the folder \"" + folder + "\" a software update left."));
    EXPECT_FALSE(road_->Machine().disk().Exists(folder));
    EXPECT_NE(StartedFolder(again), folder);
    EXPECT_TRUE(road_->Machine().disk().Exists(earlier + "\\stale.txt")) << "not a folder the program made";
}

// An archive offered under a name Windows keeps for a device gives the folder the program's own
// name: "CON" in the folder would be the console, not a folder.
TEST_F(UpdateRoadTest, AnArchiveNamedAfterADeviceGivesTheFolderTheProgramsOwnName) {
    RoadOptions options;
    options.faults = {"archive-name=CON.zip"};
    Start(options);
    const InstanceReport report = road_->RunInstance("");
    ASSERT_TRUE(report.relaunch);
    EXPECT_EQ(StartedFolder(report).substr(0, std::string(kFolder).size() + 28),
              std::string(kFolder) + "\\Update.CorvaneConnectSetup.");
}

// Another program of the same user swaps the unpacked program before the relaunch: the swap is
// found, nothing is started and the run goes on with the running program.
TEST_F(UpdateRoadTest, AProgramSwappedAfterUnpackingIsNotStarted) {
    RoadOptions options;
    sim::Machine* machine = nullptr;
    options.hooks.afterUnpack = [&machine](const std::string& folder) {
        machine->disk().WriteFile(folder + "\\Setup.exe", "a program of someone else's choosing");
    };
    Start(options);
    machine = &road_->Machine();
    const InstanceReport report = road_->RunInstance("");
    EXPECT_FALSE(report.relaunch);
    EXPECT_TRUE(RanOn(report)) << "the run goes on to the wiring step";
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_TRUE(HasLine(report.log, "Software update refused: \"" + std::string(kFolder) + "\\Setup-2.0.0.7."));
    EXPECT_TRUE(HasLine(report.log, "\\Setup.exe\" changed after it was unpacked."));
    EXPECT_FALSE(HasLine(report.log, "Launching setup executable"));
}

// The new program loads libraries from its own folder (a "version.dll", a "Setup.exe.local" folder
// of them): nothing planted there, before the last check or after it, is started with it.
TEST_F(UpdateRoadTest, NothingPlantedBesideTheUnpackedProgramIsStartedWithIt) {
    // Planted before the check past the folder's protection (as an administrator's program could):
    // found, and nothing is started.
    RoadOptions bypass;
    sim::Machine* machine = nullptr;
    bypass.hooks.afterUnpack = [&machine](const std::string& folder) {
        machine->disk().WriteFile(folder + "\\Setup.exe.local\\comctl32.dll", "planted");
    };
    Start(bypass);
    machine = &road_->Machine();
    InstanceReport report = road_->RunInstance("");
    EXPECT_FALSE(report.relaunch);
    EXPECT_TRUE(RanOn(report)) << "the run goes on to the wiring step";
    EXPECT_TRUE(HasLine(report.log, "\\Setup.exe.local\" is not a file of the update."));

    // Another program of the same user, without elevation, before the check and when the program
    // starts the update, after the last check: the folder refuses it every time.
    RoadOptions options;
    std::vector<DWORD> refusals;
    auto plant = [&refusals](const std::string& folder) {
        hostwin::ScopedUnelevatedCaller other;
        const std::u16string base(folder.begin(), folder.end());
        HANDLE library = CreateFileW((base + u"\\version.dll").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        refusals.push_back(library == INVALID_HANDLE_VALUE ? GetLastError() : 0);
        if (library != INVALID_HANDLE_VALUE) CloseHandle(library);
        refusals.push_back(CreateDirectoryW((base + u"\\Setup.exe.local").c_str(), nullptr) ? 0 : GetLastError());
    };
    options.hooks.afterUnpack = plant;
    options.hooks.atRelaunch = [&plant](const std::string& image) { plant(image.substr(0, image.rfind('\\'))); };
    Start(options);
    report = road_->RunInstance("");
    ASSERT_TRUE(report.relaunch);
    EXPECT_EQ(refusals, (std::vector<DWORD>(4, ERROR_ACCESS_DENIED)));
    for (const std::string& name : road_->FilesUnder(StartedFolder(report))) {
        EXPECT_EQ(name.find("version.dll"), std::string::npos);
        EXPECT_EQ(name.find("Setup.exe.local"), std::string::npos);
    }
}

// Another program of the user, without elevation, that tries to have the update started from a
// folder of its own: at one moment it moves the update's folder away (or the folder above it,
// <Temp>\Corvane, which it then makes again), makes its own folder of the same name with copies
// of what was unpacked so far, and at the relaunch adds a library ("version.dll") to the folder
// the update starts from.
class FolderSwap {
public:
    FolderSwap(bool parent, int first) : parent_(parent), first_(first) {}

    // At each of the setup thread's moments up to the relaunch: from the `first` one after the folder
    // appeared on, a swap is tried until one succeeds.
    void AtMoment(sim::Machine& machine) {
        std::lock_guard lock(mutex_);
        if (swappedAt_ >= 0 || relaunched_) return;
        if (folder_.empty()) folder_ = UpdateFolderOn(machine);
        if (folder_.empty() || ++moment_ < first_) return;
        if (TrySwap())
            swappedAt_ = moment_;
        else
            refusals_.push_back(GetLastError());
    }
    // The program lets go of the folder once it has started the update: nothing later counts.
    void AtRelaunch(const std::string& image) {
        std::lock_guard lock(mutex_);
        relaunched_ = true;
        if (swappedAt_ < 0) {
            if (TrySwap())
                swappedAt_ = kAtRelaunch;
            else
                refusals_.push_back(GetLastError());
        }
        hostwin::ScopedUnelevatedCaller other;
        const std::u16string library = Wide(image.substr(0, image.rfind('\\')) + "\\version.dll");
        HANDLE file =
            CreateFileW(library.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        libraryPlanted_ = file != INVALID_HANDLE_VALUE;
        if (libraryPlanted_) CloseHandle(file);
    }

    // The moment of the swap that went through (kAtRelaunch for the relaunch), -1 for none.
    static constexpr int kAtRelaunch = 1 << 20;
    int SwappedAt() const { return swappedAt_; }
    bool LibraryPlanted() const { return libraryPlanted_; }
    const std::vector<DWORD>& Refusals() const { return refusals_; }

private:
    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    // The update's folder once it exists: <Temp>\Corvane\Setup-2.0.0.7.<hex>.
    static std::string UpdateFolderOn(sim::Machine& machine) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(machine.disk().Resolve(kFolder).host, error)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("Setup-2.0.0.7.", 0) == 0 && entry.is_directory(error))
                return std::string(kFolder) + "\\" + name;
        }
        return {};
    }

    // Whether the move went through (then the rest follows); the system's error stays otherwise.
    bool TrySwap() {
        hostwin::ScopedUnelevatedCaller other;
        const std::string moved = parent_ ? kFolder : folder_;
        const std::string away = moved + ".away";
        if (!MoveFileW(Wide(moved).c_str(), Wide(away).c_str())) return false;
        if (parent_) CreateDirectoryW(Wide(kFolder).c_str(), nullptr);
        const std::string from = parent_ ? away + folder_.substr(moved.size()) : away;
        CreateDirectoryW(Wide(folder_).c_str(), nullptr);
        const uint32_t all = Sxi::ListFlag::Files | Sxi::ListFlag::Folders | Sxi::ListFlag::Recursive;
        for (const Sxi::String& path : Sxi::FileSystem::ListDirectory(Sxi::String::FromUtf8(from.c_str()), {}, all)) {
            const std::string source = setuptest::Utf8(path);
            const std::u16string target = Wide(folder_ + source.substr(from.size()));
            if (Sxi::FileSystem::IsDirectory(path))
                CreateDirectoryW(target.c_str(), nullptr);
            else
                CopyFileW(Wide(source).c_str(), target.c_str(), TRUE);
        }
        return true;
    }

    const bool parent_;
    const int first_;
    std::mutex mutex_;  // the setup thread's moments and the relaunch on the UI thread
    bool relaunched_ = false;
    std::string folder_;
    int moment_ = -1;
    int swappedAt_ = -1;
    bool libraryPlanted_ = false;
    std::vector<DWORD> refusals_;
};

// The swap tried at every moment from the update folder's making to the relaunch, moving the folder
// or the folder above it: it is refused at every moment once the folder is held, and before that
// (between its making and its opening) the update finds what was put in its place and stops with
// one line saying so. The run starts the update from the folder it made, or goes on without it.
TEST_F(UpdateRoadTest, TheUpdateFolderCannotBeSwappedFromItsMakingToTheRelaunch) {
    for (bool parent : {false, true}) {
        int runsWithSwap = 0;
        // Each run tries from the moment after the last successful swap on, until none succeeds.
        for (int first = 0;;) {
            SCOPED_TRACE(std::string(parent ? "the folder above" : "the folder") + ", from moment " +
                         std::to_string(first));
            RoadOptions options;
            sim::Machine* machine = nullptr;
            FolderSwap swap(parent, first);
            options.hooks.atEachCall = [&] { swap.AtMoment(*machine); };
            options.hooks.atRelaunch = [&](const std::string& image) { swap.AtRelaunch(image); };
            Start(options);
            machine = &road_->Machine();
            const InstanceReport report = road_->RunInstance("");
            if (swap.SwappedAt() < 0) {
                ASSERT_TRUE(report.relaunch);
                EXPECT_FALSE(swap.LibraryPlanted());
                EXPECT_GT(swap.Refusals().size(), 20u) << "tried at every moment";
                EXPECT_EQ(swap.Refusals(), std::vector<DWORD>(swap.Refusals().size(), ERROR_ACCESS_DENIED));
                // The started folder is the one made: the administrators' own, and nothing planted.
                const std::string started = StartedFolder(report);
                const sim::FileMeta meta = machine->disk().Meta(machine->disk().Resolve(started).host);
                EXPECT_TRUE(meta.administratorsOwner && meta.administratorsOnly) << started;
                for (const std::string& name : road_->FilesUnder(started))
                    EXPECT_EQ(name.find("version.dll"), std::string::npos);
                break;
            }
            // A swap went through: only before the hold, and the update stopped there.
            ++runsWithSwap;
            EXPECT_FALSE(report.relaunch) << "started after a swap at moment " << swap.SwappedAt();
            EXPECT_TRUE(HasLine(report.log, "\" was replaced by another program before it could be held."));
            EXPECT_TRUE(RanOn(report)) << "the run goes on with the running program";
            first = swap.SwappedAt() + 1;
            ASSERT_LT(runsWithSwap, 4) << "swaps went through at moments " << first - 1 << " and before";
        }
    }
}

// From the check until the new process exists, the update's files can be neither changed, nor
// deleted, nor moved away by another program.
TEST_F(UpdateRoadTest, TheCheckedProgramIsHeldUntilItHasStarted) {
    RoadOptions options;
    std::vector<DWORD> refusals;
    options.hooks.atRelaunch = [&refusals](const std::string& image) {
        const std::u16string wide(image.begin(), image.end());
        auto refused = [&refusals](BOOL done) { refusals.push_back(done ? 0 : GetLastError()); };
        HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        refused(writer != INVALID_HANDLE_VALUE);
        if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
        refused(DeleteFileW(wide.c_str()));
        const std::u16string moved = wide + u".moved";
        refused(MoveFileExW(wide.c_str(), moved.c_str(), 0));
        const std::u16string folder = wide.substr(0, wide.rfind(u'\\'));
        const std::u16string away = folder + u".away";
        refused(MoveFileExW(folder.c_str(), away.c_str(), 0));
    };
    Start(options);
    const InstanceReport report = road_->RunInstance("");
    ASSERT_TRUE(report.relaunch);
    EXPECT_EQ(refusals, (std::vector<DWORD>{ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION,
                                            ERROR_ACCESS_DENIED}));
    // Once the new instance runs, the first lets go: only the running program's image is held
    // then, and once that program has ended, nothing.
    const std::u16string wide(report.relaunch->image.begin(), report.relaunch->image.end());
    auto writable = [&wide] {
        HANDLE writer = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (writer == INVALID_HANDLE_VALUE) return false;
        CloseHandle(writer);
        return true;
    };
    EXPECT_FALSE(writable());
    EXPECT_TRUE(MoveFileExW(wide.c_str(), (wide + u".renamed").c_str(), 0)) << "a running image may be renamed";
    EXPECT_TRUE(MoveFileExW((wide + u".renamed").c_str(), wide.c_str(), 0));
    road_->Machine().State<sim::Processes>().End(report.relaunch->processId, 0);
    EXPECT_TRUE(writable());
}

// With -verbose the protocol's traffic is logged whole, the service's SOAP reply with it: the
// query of the offered address (a secret of the download network) is blanked there too.
TEST_F(UpdateRoadTest, TheVerboseLogHoldsNoQueryValue) {
    Start();
    const std::string token = road_->Service().Config().downloadToken;
    const InstanceReport report = road_->RunInstance("-verbose");
    ASSERT_TRUE(report.relaunch);
    EXPECT_TRUE(HasLine(report.log, "3 QUILL: ")) << "the traffic is in the log";
    EXPECT_TRUE(HasLine(report.log, "Setup-2.0.0.7.zip?***</DownloadURI>")) << "the reply, with its query blanked";
    for (const std::string& line : report.log) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find("sig="), std::string::npos) << line;
        EXPECT_EQ(line.find("bt=shp"), std::string::npos) << line;
    }
}

// One scenario per fault of the simulator (and the malformed input each stands for).
TEST_F(UpdateRoadTest, EachFaultOfTheServiceFallsBackWithOneLineNamingTheCause) {
    struct Case {
        std::vector<std::string> faults;
        std::string cause;
        std::string code;  // in the fallback line; empty when no download was tried
        // The program's archive limit: lowered where the service streams past it, so that the
        // refusal during the transfer takes a moment even on a slow machine.
        int64_t maxArchiveBytes = UpdateLimits().maxArchiveBytes;
    } cases[] = {
        {{"no-update"}, "0 No software update is available.", ""},
        {{"no-checksum"}, "0 No software update is available.", ""},
        {{"malformed"}, "0 Software update check request failed with QUILL client error 4, response: ", ""},
        {{"http-uri"}, "refused: only HTTPS addresses are accepted.", ""},
        {{"bad-crc"}, "0 Downloaded software update failed CRC check.", "S_E_UPDATE_CRC_FAILED"},
        {{"wrong-key"}, "0 Downloaded software update failed signature check.", "S_E_UPDATE_CRC_FAILED"},
        {{"md5-signature"}, "0 Downloaded software update failed signature check.", "S_E_UPDATE_CRC_FAILED"},
        {{"truncate"}, "failed with CURL error 18 (Transferred a partial file).", "S_E_UPDATE_DOWNLOAD_FAILED"},
        {{"status=404"}, "failed with HTTP status 404.", "S_E_UPDATE_DOWNLOAD_FAILED"},
        {{"status=500"}, "failed with HTTP status 500.", "S_E_UPDATE_DOWNLOAD_FAILED"},
        {{"redirect-http"}, "failed with CURL error 1 (Unsupported protocol).", "S_E_UPDATE_DOWNLOAD_FAILED"},
        {{"oversize"}, "is larger than 1048576 bytes and was refused.", "S_E_UPDATE_DOWNLOAD_FAILED", 1 << 20},
        {{"older"}, "0 Downloaded software update is not newer than the running version (1.0.0.0 <= 1.0.0.0).",
         "S_E_UPDATE_EXTRACT_FAILED"},
        {{"no-setup-exe"}, "0 Downloaded software update holds no \"Setup.exe\".", "S_E_UPDATE_EXTRACT_FAILED"},
        {{"entry=..\\x"}, "0 Downloaded software update could not be unzipped.", "S_E_UPDATE_EXTRACT_FAILED"},
        {{"entry=C:\\x"}, "0 Downloaded software update could not be unzipped.", "S_E_UPDATE_EXTRACT_FAILED"},
        {{"entry=\\x"}, "0 Downloaded software update could not be unzipped.", "S_E_UPDATE_EXTRACT_FAILED"},
        {{"entry=Setup.app/../../x"}, "0 Downloaded software update could not be unzipped.",
         "S_E_UPDATE_EXTRACT_FAILED"},
        // More entries than an update may hold: refused by the archive's own count, before anything
        // is written.
        {{"entries=10050"}, "0 Downloaded software update could not be unzipped.", "S_E_UPDATE_EXTRACT_FAILED"},
        // Windows would write these to a device, not into the folder.
        {{"entry=NUL.txt"}, "0 Downloaded software update could not be unzipped.", "S_E_UPDATE_EXTRACT_FAILED"},
        {{"entry=lcid/Com1"}, "0 Downloaded software update could not be unzipped.", "S_E_UPDATE_EXTRACT_FAILED"},
        {{"entry=lcid/CONIN$/x.txt"}, "0 Downloaded software update could not be unzipped.",
         "S_E_UPDATE_EXTRACT_FAILED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults[0]);
        RoadOptions options;
        options.faults = c.faults;
        options.limits.maxArchiveBytes = c.maxArchiveBytes;
        Start(options);
        const InstanceReport report = road_->RunInstance("");
        ExpectFallBack(report);
        EXPECT_TRUE(HasLine(report.log, c.cause)) << c.cause;
        if (c.code.empty()) {
            EXPECT_FALSE(HasLine(report.log, kFallback));
            EXPECT_EQ(road_->Service().Count("archive"), 0);
        } else {
            EXPECT_TRUE(HasLine(report.log, std::string(kFallback) + " (" + c.code + ")"));
        }
        // Code names only in the fallback line; addresses never with their query.
        for (const std::string& line : report.log) {
            if (line.find(kFallback) == std::string::npos) {
                EXPECT_EQ(line.find("S_E_"), std::string::npos) << line;
            }
            if (line.find("QUILL:") == std::string::npos) {
                EXPECT_EQ(line.find("?bt="), std::string::npos) << line;
            }
        }
    }
}

TEST_F(UpdateRoadTest, ASlowServiceRunsIntoTheTimeLimitAndTheUserCanCancelTheDownload) {
    RoadOptions slow;
    slow.faults = {"delay=1500"};
    slow.limits.downloadTimeoutSeconds = 1;
    Start(slow);
    InstanceReport report = road_->RunInstance("");
    ExpectFallBack(report);
    EXPECT_TRUE(HasLine(report.log, "failed with CURL error 28 (Timeout was reached)."));

    // The user cancels once the download has begun (the service holds its reply back).
    RoadOptions cancelled;
    cancelled.faults = {"delay=1500"};
    Start(cancelled);
    std::atomic<bool> downloading{false};
    road_->Service().OnRequest([&](const updatesim::RequestRecord& request) {
        if (request.kind == "redirect") downloading = true;
    });
    report = road_->RunInstance("", 0, [&downloading](setuptest::RecordingSetup& host) {
        host.OnPage(SetupPage::DownloadingUpdate, [&host, &downloading] {
            testsupport::WaitUntil([&downloading] { return downloading.load(); });
            host.AskCancel();
        });
    });
    EXPECT_FALSE(report.relaunch);
    EXPECT_FALSE(RanOn(report)) << "a cancel ends the run";
    EXPECT_TRUE(ContainsInOrder(report.log, {"0 Curl failed with error \"Callback aborted\"",
                                             "2 User cancelled. Exiting setup thread...",
                                             std::string("0 ") + kFallback + " (S_E_OPERATION_CANCELLED_BY_USER)"}));
    EXPECT_EQ(road_->FilesUnder(kFolder), Strings{});
}

TEST_F(UpdateRoadTest, CertificatesThatTheComputerDoesNotTrustOrThatNameAnotherAddressFail) {
    struct Case {
        bool knownAuthority;
        const char* certifiedAddress;
        bool archiveOnly;  // the query is answered, the archive lies on the untrusted server
        const char* cause;
    } cases[] = {
        {false, "127.2.0.1", false, "0 Software update check request failed with QUILL client error 13"},
        {true, "127.2.0.99", false, "0 Software update check request failed with QUILL client error 13"},
        {false, "127.2.0.2", true, "failed with CURL error 60"},
        {true, "127.2.0.98", true, "failed with CURL error 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.certifiedAddress);
        const updatesim::Identity identity = updatesim::IssueServerCertificate(
            c.knownAuthority ? updatesim::DevelopmentAuthority() : updatesim::MakeAuthority("Unknown Authority"),
            c.certifiedAddress);
        updatesim::UpdateService files;
        updatesim::UpdateServer filesServer(files, identity);
        RoadOptions options;
        if (c.archiveOnly) {
            ASSERT_TRUE(filesServer.Start("127.2.0.2", 0));
            options.filesBaseUrl = filesServer.BaseUrl();
        } else {
            options.serverIdentity = identity;
        }
        Start(options);
        const InstanceReport report = road_->RunInstance("");
        ExpectFallBack(report);
        EXPECT_TRUE(HasLine(report.log, c.cause));
        // No request passes the handshake.
        EXPECT_EQ(c.archiveOnly ? files.Requests().size() : static_cast<size_t>(road_->Service().Count("query")), 0u);
    }
}

TEST_F(UpdateRoadTest, FailuresOfThePlatformFallBackWithoutLeavingAnything) {
    struct Case {
        const char* point;
        const char* armedAt;  // the request at which the failure is armed; null: before the run
        std::string cause;
    } cases[] = {
        {"CertOpenSystemStoreW", nullptr,
         "0 Software update check skipped: the system's trusted root certificates could not be read."},
        {"CreateDirectoryW", "query", "0 Failed to create temporary directory \"" + std::string(kFolder) +
                                          "\" for software update download."},
        {"CreateFileW", "query", "0 Failed to create temporary directory \"" + std::string(kFolder) +
                                     "\" for software update download."},
        {"GetFileInformationByHandle", "query",
         "0 Software update skipped: \"" + std::string(kTemp) + "\" is not a plain folder reached by its own path."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        Start();
        sim::Machine& machine = road_->Machine();
        if (c.armedAt) {
            const std::string kind = c.armedAt;
            road_->Service().OnRequest([&machine, kind, point = std::string(c.point)](const updatesim::RequestRecord& r) {
                if (r.kind == kind) machine.failures().Fail(point, ERROR_ACCESS_DENIED, 1);
            });
        } else {
            machine.failures().Fail(c.point, ERROR_ACCESS_DENIED, 1);
        }
        const InstanceReport report = road_->RunInstance("");
        ExpectFallBack(report);
        EXPECT_TRUE(HasLine(report.log, c.cause)) << c.cause;
        EXPECT_GE(machine.failures().Calls(c.point), 1);
    }
}

}  // namespace
