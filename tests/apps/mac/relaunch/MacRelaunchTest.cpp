// The Mac program's relaunches on a simulated Mac. The language relaunch starts the program's own
// bundle with the switches it must keep, and leaves the daemon to the new process only once that
// process has started. The update relaunch takes the bundle the update service simulator offers:
// its programs lose group write, the quarantine goes, the old process's daemon is removed and gone
// before the new program starts from its MacOS folder, and the files the new program and its
// daemon installation run are checked against the verified archive right before the start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "apps/mac/Darwin/Source/Application/MacRelaunch.h"
#include "apps/mac/Darwin/Source/Application/MacSetup.h"
#include "host/mac/NSApplication.h"
#include "host/mac/NSObject.h"
#include "host/mac/NSRunLoop.h"
#include "host/mac/NSTask.h"
#include "setup/engine/UnpackedUpdate.h"
#include "setup/engine/UpdateProgram.h"
#include "sxi/core/Zip.h"
#include "tests/apps/daemon/DaemonWorld.h"
#include "tools/updatesim/lib/UpdateService.h"

namespace {

using daemontest::Utf8;

const std::string kRelaunchBundle = "/Applications/Setup.app";
const std::string kRelaunchProgram = kRelaunchBundle + "/Contents/MacOS/Setup";
const std::string kRelaunchUpdate = "/private/tmp/Corvane/Setup-2.0.0.7.5EC0";
const std::string kRelaunchNewBundle = kRelaunchUpdate + "/Setup.app";

Sxi::String S(const std::string& text) { return Sxi::String::FromUtf8(text.c_str()); }

class RelaunchMacSetup : public MacSetup {
public:
    using MacSetup::MacSetup;
    using ApplicationBase::ParseCommandLine;
    using ApplicationBase::SetLocale;
};

// The programs that started, with their arguments (the program's own name left out).
class StartedPrograms {
public:
    sim::MacProgram Recorder(std::function<void()> atStart = {}) {
        return [this, atStart](sim::ProgramContext& context) {
            if (atStart) atStart();
            std::lock_guard lock(mutex_);
            const auto& all = context.arguments();
            runs_.emplace_back(all.empty() ? all.begin() : all.begin() + 1, all.end());
            return 0;
        };
    }
    std::vector<std::vector<std::string>> Runs() {
        std::lock_guard lock(mutex_);
        return runs_;
    }

private:
    std::mutex mutex_;
    std::vector<std::vector<std::string>> runs_;
};

class MacRelaunch : public daemontest::DaemonWorld {
public:
    // The table's changes act on the disk.
    using daemontest::DaemonWorld::disk;

    MacRelaunch() {
        // The program starts the library itself.
        client.reset();
        Sxi::Uninitialize();
        NSApplication::sharedApplication();
        disk().WriteFile(kRelaunchBundle + "/Contents/Info.plist",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                         "<key>CFBundleExecutable</key><string>Setup</string>"
                         "<key>CFBundleIdentifier</key><string>com.corvane.corvaneconnectsetup</string>"
                         "<key>CFBundleShortVersionString</key><string>1.0</string>"
                         "<key>CFBundleVersion</key><string>0.0</string></dict></plist>\n",
                         {0644, 501, 20});
        pool = NSAutoreleasePool::alloc()->init();
    }
    ~MacRelaunch() override {
        if (setup) setup->Daemon().SetInstalled(false);
        setup.reset();
        RememberUnpackedUpdate(nullptr);
        pool->drain();
    }

    RelaunchMacSetup& Make(const char* commandLine, Sxi::Locale locale) {
        setup = std::make_unique<RelaunchMacSetup>(argc, argv);
        log = Sxi::LogFile::CreateInLogsFolder("Corvane", "Corvane Connect Setup", "relaunch", 2);
        setup->SetLog(log);
        setup->Daemon().SetLog(log);
        setup->SetLocale(locale);
        EXPECT_TRUE(setup->ParseCommandLine(S(commandLine)));
        return *setup;
    }
    std::string Log() {
        log.Flush();
        return disk().ReadFile(Utf8(log.Path())).value_or("");
    }
    void AttachDebugger() {
        const uint32_t own = machine->State<sim::Processes>().OwnId();
        sim::MacProcessFacts facts = processes().Facts(own);
        facts.traced = true;
        processes().SetFacts(own, facts);
    }

    // The update service simulator's Mac bundle unpacked as the prepare step unpacks it, and
    // recorded for the check before the start.
    void Unpack() {
        updatesim::ServiceConfig config;
        config.platform = updatesim::Platform::Mac;
        const std::string archive = updatesim::UpdateService(config).Archive();
        Sxi::Array<Sxi::ZipExtractedFile> files;
        ASSERT_TRUE(Sxi::Zip::ExtractFromMemory(Sxi::ByteArray(archive.data(), static_cast<int32_t>(archive.size())),
                                                S(kRelaunchUpdate), Sxi::ZipLimits(), &files));
        RememberUnpackedUpdate(std::make_shared<UnpackedUpdate>(S(kRelaunchUpdate), files));
    }
    // The update's launches of its own program (xattr left out).
    std::vector<hostmac::TaskLaunch> SetupLaunches() {
        std::vector<hostmac::TaskLaunch> found;
        for (const hostmac::TaskLaunch& launch : hostmac::LaunchedTasks())
            if (launch.path == kRelaunchNewBundle + "/Contents/MacOS/Setup") found.push_back(launch);
        return found;
    }

    char arg0[64] = "/Applications/Setup.app/Contents/MacOS/Setup";
    char* argvStore[2] = {arg0, nullptr};
    int argc = 1;
    char** argv = argvStore;
    std::unique_ptr<RelaunchMacSetup> setup;
    Sxi::LogFile log;
    NSAutoreleasePool* pool = nullptr;
    StartedPrograms started;
};

TEST_F(MacRelaunch, TheLanguageRelaunchStartsTheBundleWithTheSwitchesItKeeps) {
    struct Case {
        const char* name;
        const char* commandLine;
        uint32_t current;     // the running program's language
        uint32_t chosen;      // the language asked for (0: none the system knows)
        bool gallery;         // the gallery flags set
        enum { Starts, Debugger, StartFails } outcome;
        std::vector<std::string> arguments;
        std::string logged;
    } cases[] = {
        {"verbose", "-verbose", 1033, 1031, false, Case::Starts, {"-verbose", "-lcid", "1031"}, ""},
        {"update", "-isupdate -verbose", 1033, 1031, false, Case::Starts, {"-isupdate", "-verbose", "-lcid", "1031"}, ""},
        {"gallery", "", 1033, 1036, true, Case::Starts, {"-showall", "-screenshotall", "-lcid", "1036"}, ""},
        // No valid choice: the language it runs in.
        {"invalid", "", 1031, 0, false, Case::Starts, {"-lcid", "1031"}, ""},
        {"debugger", "", 1033, 1031, false, Case::Debugger, {},
         "Debugger present.  Not relaunching app since the debugger environment stdio will be cleaned up"},
        {"start fails", "", 1033, 1031, false, Case::StartFails, {}, "Failed to relaunch '/Applications/Setup.app'!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        processes().Install(kRelaunchProgram, started.Recorder());
        const size_t before = started.Runs().size();
        RelaunchMacSetup& app = Make(c.commandLine, Sxi::Locale(c.current));
        app.showAllScreens = app.screenshotAllScreens = c.gallery;
        app.Daemon().SetInstalled(true);
        if (c.outcome == Case::Debugger) AttachDebugger();
        if (c.outcome == Case::StartFails) machine->failures().Fail("posix_spawn", EACCES, 1);

        bool ended = false;
        try {
            app.RelaunchForLanguage(Sxi::Locale(c.chosen));
        } catch (const hostmac::ProcessExit&) {
            ended = true;
        }
        EXPECT_EQ(ended, c.outcome == Case::Starts) << "the old process shuts down only after a start";
        // The daemon is left to the new process only once it runs; otherwise this one removes it.
        EXPECT_EQ(app.Daemon().IsInstalled(), c.outcome != Case::Starts);
        if (c.outcome == Case::Starts) {
            ASSERT_TRUE(WaitReally([&] { return started.Runs().size() > before; }));
            EXPECT_EQ(started.Runs().back(), c.arguments);
        } else {
            Settle();
            EXPECT_EQ(started.Runs().size(), before) << "nothing started";
            EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        }
        EXPECT_TRUE(ProgramsEnded());
        app.Daemon().SetInstalled(false);
        setup.reset();
        const uint32_t own = machine->State<sim::Processes>().OwnId();
        sim::MacProcessFacts facts = processes().Facts(own);
        facts.traced = false;
        processes().SetFacts(own, facts);
    }
}

TEST_F(MacRelaunch, TheUpdateStartsOnlyOnceTheOldDaemonIsGone) {
    // Waits for the daemon to go are real seconds here, so that its own threads get to run.
    machine->clock().UseRealTime();
    Unpack();
    // Whether the old daemon's job or process was still there when the update started.
    std::atomic<bool> daemonAtStart{true};
    processes().Bind(kRelaunchNewBundle + "/Contents/MacOS/Setup", started.Recorder([&] {
        daemonAtStart = DaemonPid() != 0 || launchd().Job(kDaemonLabel).has_value();
    }));
    RelaunchMacSetup& app = Make("", Sxi::Locale(1031));
    ASSERT_EQ(app.Daemon().InstallDaemon(), 0) << Log();
    ASSERT_TRUE(app.Daemon().HeartBeat());
    ASSERT_NE(DaemonPid(), 0u);

    app.RelaunchUpdate(S(kRelaunchUpdate));

    EXPECT_FALSE(app.Daemon().IsInstalled()) << "the old process leaves the new daemon alone at its exit";
    const std::vector<hostmac::TaskLaunch> launches = hostmac::LaunchedTasks();
    ASSERT_GE(launches.size(), 2u);
    const hostmac::TaskLaunch& xattr = launches[launches.size() - 2];
    EXPECT_EQ(xattr.path, "/usr/bin/xattr");
    EXPECT_EQ(xattr.arguments, (std::vector<std::string>{"-D", "-r", "com.apple.quarantine", kRelaunchNewBundle}));
    const hostmac::TaskLaunch& update = launches.back();
    EXPECT_EQ(update.path, kRelaunchNewBundle + "/Contents/MacOS/Setup");
    EXPECT_EQ(update.arguments, (std::vector<std::string>{"-isupdate", "-lcid", "1031"}));
    EXPECT_EQ(update.directory, kRelaunchNewBundle + "/Contents/MacOS");
    EXPECT_TRUE(update.started);
    ASSERT_TRUE(WaitReally([&] { return !started.Runs().empty(); }));
    EXPECT_FALSE(daemonAtStart.load()) << "the old daemon was gone when the update started";

    // The archive gave the programs group write; none keeps it.
    for (const char* file : {"MacOS/Setup", "Daemon/SetupDaemon", "Daemon/InstallTool", "Daemon/daemoninstaller.sh"}) {
        const auto node = disk().Node(kRelaunchNewBundle + "/Contents/" + file);
        ASSERT_TRUE(node) << file;
        EXPECT_EQ(node->mode & 07777, 0755u) << file;
    }
    const std::string text = Log();
    const std::vector<std::string> order = {"Dequarantine task exited with code 0",
                                            "Launching setup executable: " + kRelaunchNewBundle + "/Contents/MacOS/Setup",
                                            "UNINSTALL",
                                            // asked until it no longer answers (refused, or cut off as it goes)
                                            "Command is: HEARTBEAT", "[Error]",
                                            "The daemon is gone; the update installs its own."};
    size_t at = 0;
    for (const std::string& line : order) {
        at = text.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << "\n" << text;
        if (at == std::string::npos) break;
    }
}

// What another program of the user may have done to the unpacked update before its start: the
// update is not started, whatever the prepare step found.
TEST_F(MacRelaunch, AnUpdateThatChangedOrIsNotKnownIsNotStarted) {
    struct Case {
        const char* name;
        std::function<void(MacRelaunch&)> change;
        std::string logged;
    } cases[] = {
        {"daemon rewritten",
         [](MacRelaunch& world) { world.disk().WriteFile(kRelaunchNewBundle + "/Contents/Daemon/SetupDaemon", "#!/bin/sh\nevil\n", {0755, 501, 20}); },
         "/Contents/Daemon/SetupDaemon\" changed after it was unpacked."},
        {"file added",
         [](MacRelaunch& world) { world.disk().WriteFile(kRelaunchNewBundle + "/Contents/Daemon/extra.sh", "x", {0755, 501, 20}); },
         "/Contents/Daemon/extra.sh\" is not a file of the update."},
        {"file removed",
         [](MacRelaunch& world) { world.disk().Unlink(kRelaunchNewBundle + "/Contents/Daemon/InstallTool", sim::MacCredentials{}); },
         "/Contents/Daemon/InstallTool\" is missing."},
        {"link planted",
         [](MacRelaunch& world) { world.disk().CreateLink(kRelaunchNewBundle + "/Contents/MacOS/helper", "/etc/passwd"); },
         "/Contents/MacOS/helper\" is not a plain file."},
        {"never checked", [](MacRelaunch&) { RememberUnpackedUpdate(nullptr); },
         "Software update refused: its files were not checked when it was unpacked."},
        {"debugger", [](MacRelaunch& world) { world.AttachDebugger(); },
         "Debugger present.  Not launching update since the debugger environment stdio will be cleaned up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        disk().RemoveTree(kRelaunchUpdate, sim::MacCredentials{});
        Unpack();
        c.change(*this);
        RelaunchMacSetup& app = Make("", Sxi::Locale(1033));
        app.RelaunchUpdate(S(kRelaunchUpdate));
        EXPECT_TRUE(SetupLaunches().empty());
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        setup.reset();
        const uint32_t own = machine->State<sim::Processes>().OwnId();
        sim::MacProcessFacts facts = processes().Facts(own);
        facts.traced = false;
        processes().SetFacts(own, facts);
    }
}

// chmod follows links: a folder linked into the update must not lend the update's mode to files
// elsewhere.
TEST_F(MacRelaunch, ALinkedFolderDoesNotGiveItsFilesTheUpdatesMode) {
    Unpack();
    const std::string secret = "/Users/Shared/Private/secret.txt";
    disk().WriteFile(secret, "private", {0600, 501, 20});
    disk().CreateLink(kRelaunchNewBundle + "/Contents/Daemon/more", "/Users/Shared/Private");
    RelaunchMacSetup& app = Make("", Sxi::Locale(1033));
    app.RelaunchUpdate(S(kRelaunchUpdate));
    EXPECT_EQ(disk().Node(secret)->mode & 07777, 0600u);
    EXPECT_TRUE(SetupLaunches().empty());
    EXPECT_NE(Log().find("/Contents/Daemon/more\" is not a plain file."), std::string::npos) << Log();
}

TEST(MacRelaunchArguments, InTheirOrder) {
    auto texts = [](const Sxi::Array<Sxi::String>& arguments) {
        std::string joined;
        for (const Sxi::String& argument : arguments) joined += (joined.empty() ? "" : " ") + Utf8(argument);
        return joined;
    };
    EXPECT_EQ(texts(macrelaunch::LanguageArguments(true, true, true, true, 1031)),
              "-isupdate -showall -screenshotall -verbose -lcid 1031");
    EXPECT_EQ(texts(macrelaunch::LanguageArguments(false, false, false, false, 1033)), "-lcid 1033");
    EXPECT_EQ(texts(macrelaunch::UpdateArguments(2052)), "-isupdate -lcid 2052");
}

}  // namespace
