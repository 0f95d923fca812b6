/*
 * Tests the simulated machine itself. It checks the scope that makes a machine current and its
 * root folder, which is removed with the machine unless the folder existed before. It checks
 * per-machine state made on first ask: made once when two threads ask at the same moment, made
 * again after a throwing constructor, and made afresh when asked for after being destroyed. It
 * also covers states built from their machine, the Windows folder layout by release and bitness,
 * and the environment with its overrides.
 */
#include "host/sim/Machine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

TEST(SimMachine, ScopedMachineIsCurrentAndRestoresThePrevious) {
    // Outside any scope Current() still returns a machine; a ScopedMachine replaces it for its
    // lifetime and then restores it.
    sim::Machine* outer = &sim::Machine::Current();
    std::filesystem::path root;
    {
        sim::ScopedMachine machine;
        EXPECT_EQ(&sim::Machine::Current(), &*machine);
        EXPECT_NE(&sim::Machine::Current(), outer);
        root = machine->root();
        EXPECT_TRUE(std::filesystem::is_directory(root));
    }
    EXPECT_EQ(&sim::Machine::Current(), outer);
    EXPECT_FALSE(std::filesystem::exists(root)) << "a test machine's root folder goes with it";
}

TEST(SimMachine, MachineOverAnExistingFolderKeepsIt) {
    sim::ScopedMachine scratch;
    auto folder = scratch->root() / "kept";
    std::filesystem::create_directory(folder);
    { sim::Machine machine(folder); }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// A plain state type; each machine gets its own default-built copy.
struct Counter {
    int value = 0;
};

TEST(SimMachine, AreaStateIsPerMachineAndMadeOnce) {
    sim::ScopedMachine first;
    first->State<Counter>().value = 7;
    EXPECT_EQ(&first->State<Counter>(), &first->State<Counter>());
    sim::ScopedMachine second;
    EXPECT_EQ(second->State<Counter>().value, 0);
    EXPECT_EQ(first->State<Counter>().value, 7);
}

// A state whose making takes a while and counts itself; its destructor marks what it connected.
std::atomic<int> slowMade{0};
std::atomic<bool> secondAsking{false};
// Its constructor waits until the second thread is asking, then sleeps, so the two asks overlap.
struct SlowToMake {
    SlowToMake() {
        ++slowMade;
        while (!secondAsking) std::this_thread::yield();
        // Long enough for the second thread to be inside State() while this one is still made.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
};

TEST(SimMachine, AreaStateAskedFromTwoThreadsAtOnceIsMadeOnce) {
    sim::ScopedMachine machine;
    // The counters are globals, so the test resets them before use.
    slowMade = 0;
    secondAsking = false;
    SlowToMake* fromFirst = nullptr;
    // The first thread starts the making. The main thread waits until the constructor has begun
    // and only then asks as well.
    std::thread first([&] { fromFirst = &machine->State<SlowToMake>(); });
    while (slowMade == 0) std::this_thread::yield();
    secondAsking = true;
    SlowToMake* fromSecond = &machine->State<SlowToMake>();
    first.join();
    EXPECT_EQ(slowMade, 1) << "a second copy was made (and dropped, undoing what its constructor connected)";
    EXPECT_EQ(fromFirst, fromSecond);
}

std::atomic<int> failingTries{0};
struct FailsFirstTime {
    FailsFirstTime() {
        // The first construction throws. The failed state is not kept, so the next ask constructs
        // again and the count reaches 2.
        if (failingTries++ == 0) throw std::runtime_error("not yet");
    }
};

TEST(SimMachine, AreaStateWhoseMakingThrowsIsMadeAtTheNextAsk) {
    sim::ScopedMachine machine;
    failingTries = 0;
    EXPECT_THROW(machine->State<FailsFirstTime>(), std::runtime_error);
    machine->State<FailsFirstTime>();
    EXPECT_EQ(failingTries, 2);
}

// States go newest first; an older one whose destructor asks for a newer one (already gone) must
// get a new one, never the one that went (AddressSanitizer reports the read of a freed one).
struct MadeSecond {
    int value = 42;
};
std::atomic<int> valueSeenAtTheEnd{0};
struct MadeFirst {
    // A state whose constructor takes Machine& is built from the machine that asks for it.
    explicit MadeFirst(sim::Machine& machine) : machine(machine) {}
    // States are destroyed newest first, so MadeSecond is gone when this runs. The ask must then
    // build a fresh MadeSecond.
    ~MadeFirst() { valueSeenAtTheEnd = machine.State<MadeSecond>().value; }
    sim::Machine& machine;
};

TEST(SimMachine, AStateAskedForAfterItWentIsMadeAgain) {
    valueSeenAtTheEnd = 0;
    {
        sim::ScopedMachine machine;
        machine->State<MadeFirst>();
        machine->State<MadeSecond>().value = 7;
        EXPECT_EQ(machine->State<MadeSecond>().value, 7);
    }
    // 42, not 7: the value set earlier went with the first MadeSecond, and the fresh one has its
    // default.
    EXPECT_EQ(valueSeenAtTheEnd, 42);
}

}  // namespace

namespace {

struct NeedsMachine {
    // The state reads the user name when it is made, so the name must be set before the first ask.
    explicit NeedsMachine(sim::Machine& machine) : user(machine.user.name) {}
    std::string user;
};

TEST(SimMachine, AreaStateMayReadItsMachine) {
    sim::ScopedMachine machine;
    machine->user.name = "area-reader";
    EXPECT_EQ(machine->State<NeedsMachine>().user, "area-reader");
}

TEST(SimMachine, FolderLayoutFollowsTheRelease) {
    sim::ScopedMachine machine;
    machine->user.name = "anna";
    // The default release puts user folders under C:\Users, and a 32-bit process on it is given
    // Program Files (x86).
    EXPECT_EQ(machine->Folder("desktop"), "C:\\Users\\anna\\Desktop");
    EXPECT_EQ(machine->Folder("localAppData"), "C:\\Users\\anna\\AppData\\Local");
    EXPECT_EQ(machine->Folder("commonAppData"), "C:\\ProgramData");
    EXPECT_EQ(machine->Folder("temp"), "C:\\Users\\anna\\AppData\\Local\\Temp");
    EXPECT_EQ(machine->ProgramFilesForProcess(), "C:\\Program Files (x86)") << "a 32-bit program on 64-bit Windows";
    // Release 5.1 without 64-bit switches to the Documents and Settings layout and has no x86
    // Program Files folder.
    machine->os.major = 5;
    machine->os.minor = 1;
    machine->os.is64Bit = false;
    EXPECT_EQ(machine->Folder("documents"), "C:\\Documents and Settings\\anna\\My Documents");
    EXPECT_EQ(machine->Folder("localAppData"), "C:\\Documents and Settings\\anna\\Local Settings\\Application Data");
    EXPECT_EQ(machine->Folder("commonAppData"), "C:\\Documents and Settings\\All Users\\Application Data");
    EXPECT_EQ(machine->Folder("programFilesX86"), "");
    EXPECT_EQ(machine->ProgramFilesForProcess(), "C:\\Program Files");
    // SetFolder overrides the folder the release would give.
    machine->SetFolder("desktop", "D:\\Desk");
    EXPECT_EQ(machine->Folder("desktop"), "D:\\Desk");
}

TEST(SimMachine, EnvironmentFollowsTheIdentityAndOverrides) {
    sim::ScopedMachine machine;
    // Getenv matches names without regard to case and derives the values from the user and the
    // release.
    EXPECT_EQ(machine->Getenv("userprofile"), "C:\\Users\\tester");
    EXPECT_EQ(machine->Getenv("ProgramFiles"), "C:\\Program Files (x86)");
    EXPECT_EQ(machine->Getenv("ProgramFiles(x86)"), "C:\\Program Files (x86)");
    EXPECT_EQ(machine->Getenv("ProgramW6432"), "C:\\Program Files");
    machine->os.minor = 0;  // Vista has no ProgramW6432
    EXPECT_FALSE(machine->Getenv("ProgramW6432"));
    machine->os.is64Bit = false;
    EXPECT_FALSE(machine->Getenv("ProgramFiles(x86)"));
    machine->Setenv("Corvane", "1");
    // Setenv with nullopt removes a variable, here one that would otherwise be derived.
    machine->Setenv("TEMP", std::nullopt);
    EXPECT_EQ(machine->Getenv("CORVANE"), "1");
    EXPECT_FALSE(machine->Getenv("temp"));
    bool listed = false;
    // Environment() lists the variable with the spelling given to Setenv.
    for (auto& [name, value] : machine->Environment()) listed |= name == "Corvane" && value == "1";
    EXPECT_TRUE(listed);
}

}  // namespace
