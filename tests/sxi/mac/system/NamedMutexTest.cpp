// Named mutexes on the Mac: semaphore sets named by folders, contended by machine processes.
#include "sxi/core/NamedMutex.h"

#include <gtest/gtest.h>

#include <thread>

#include "host/mac/posix.h"
#include "host/sim/MacSemaphores.h"
#include "sxi/core/Guid.h"
#include "tests/sxi/mac/system/MacMachine.h"

namespace {

using Sxi::Guid;
using Sxi::String;

// The system mutex's name is this value's braced text appended to kSystemFolder, as the name check
// in the first test shows, so every test below works on the same folder and semaphore set.
const Guid kGuid = Guid::Parse(String("{6B1D2C3E-0F4A-4B5C-8D9E-A1B2C3D4E5F6}"));
const std::string kSystemFolder = "/Library/Caches/Corvane/SXI Library/Mutexes";

class MacNamedMutex : public mactest::MacMachine {
protected:
    // Ids of every semaphore set on the simulated machine; a count of one shows that all handles
    // to a name share a single set.
    std::vector<int> Sets() { return machine->State<sim::MacSemaphores>().Ids(); }
    // Reads semaphore 0 of the set with default credentials; -1 is returned when the call leaves
    // value untouched. A value of 1 means the mutex is free and 0 means someone holds it.
    int Value(int id) {
        int value = -1;
        machine->State<sim::MacSemaphores>().Value(id, 0, sim::MacCredentials{}, value);
        return value;
    }
};

TEST_F(MacNamedMutex, OneHolderAtATimeAndTheSystemFreesAnEndedOne) {
    uint32_t other = StartProcess();
    Sxi::SystemMutex mine(kGuid);
    ASSERT_FALSE(mine.IsNull());
    EXPECT_EQ(mine.Name(), String::FromUtf8((kSystemFolder + "/{6B1D2C3E-0F4A-4B5C-8D9E-A1B2C3D4E5F6}").c_str()));
    // Exists reports whether anyone holds the mutex, not whether the name or set exists: the set
    // was already made when mine was constructed.
    EXPECT_FALSE(mine.Exists());
    {
        // The other process takes it as the mutex does and ends without giving it back.
        sim::ProcessScope scope(other);
        // The same take the mutex makes: lower by one, with SEM_UNDO so the system reverses it
        // when the process ends, and IPC_NOWAIT so a held set fails the call instead of blocking.
        struct sembuf take{};
        take.sem_op = -1;
        take.sem_flg = SEM_UNDO | IPC_NOWAIT;
        ASSERT_EQ(posix::semop(Sets().front(), &take, 1), 0);
    }
    EXPECT_TRUE(mine.Exists());
    // The other process holds it, so the try fails; IsLocked reports only this object's own hold,
    // so it stays false.
    EXPECT_FALSE(mine.TryCreate());
    EXPECT_FALSE(mine.IsLocked());
    // Ending the holder runs its SEM_UNDO, raising the semaphore back to 1 without any unlock.
    EndProcess(other);
    EXPECT_FALSE(mine.Exists()) << "the ended holder's take was undone";
    ASSERT_TRUE(mine.TryCreate());
    EXPECT_FALSE(mine.TryCreate()) << "not recursive";
    EXPECT_TRUE(mine.IsLocked());
    Sxi::NamedMutex copy = mine;
    mine = Sxi::SystemMutex();
    EXPECT_TRUE(copy.IsLocked()) << "the copy shares the holding record";
    copy.Unlock();
    EXPECT_FALSE(copy.Exists());
    EXPECT_TRUE(copy.Lock());
    EXPECT_TRUE(copy.Exists());
    EXPECT_EQ(Sets().size(), 1u);
}

TEST_F(MacNamedMutex, ARaceOfCreatorsLeavesOneFreeSet) {
    // Under the manual clock a sleep only moves the clock; real time lets both threads actually
    // overlap during the wait.
    machine->clock().UseRealTime();  // the creator's grace period is time the racing threads really get
    uint32_t first = StartProcess(), second = StartProcess();
    Sxi::NamedMutex a, b;
    std::thread one([&] {
        // Each thread runs as its own machine process, so the two creations race as two processes
        // would.
        sim::ProcessScope scope(first);
        a = Sxi::SystemMutex(kGuid);
    });
    std::thread two([&] {
        sim::ProcessScope scope(second);
        b = Sxi::SystemMutex(kGuid);
    });
    one.join();
    two.join();
    ASSERT_FALSE(a.IsNull());
    ASSERT_FALSE(b.IsNull());
    // Exactly one set exists and it is free, so neither creator made a second set or left the
    // shared one lowered.
    ASSERT_EQ(Sets().size(), 1u);
    EXPECT_EQ(Value(Sets().front()), 1);
    a = b = Sxi::NamedMutex();
}

TEST_F(MacNamedMutex, ASetItsCreatorNeverRaisedIsRaisedAfterASecond) {
    // A creator that dies between making the set and raising it.
    disk().CreateFolder(kSystemFolder + "/" + "{6B1D2C3E-0F4A-4B5C-8D9E-A1B2C3D4E5F6}");
    uint32_t crashed = StartProcess();
    {
        sim::ProcessScope scope(crashed);
        // The test relies on this being the key the mutex derives for the folder. Exclusive
        // creation without a following raise leaves the set as a dead creator would.
        key_t key = posix::ftok((kSystemFolder + "/{6B1D2C3E-0F4A-4B5C-8D9E-A1B2C3D4E5F6}").c_str(), 0x1634);
        ASSERT_GE(posix::semget(key, 1, IPC_CREAT | IPC_EXCL | 0666), 0);
    }
    EndProcess(crashed);
    uint64_t before = machine->clock().TickCountMs();
    Sxi::SystemMutex next(kGuid);
    uint64_t waited = machine->clock().TickCountMs() - before;
    ASSERT_FALSE(next.IsNull());
    // The clock only moves by sleeps, so the wait is the opener's own pause of about a second
    // before it raises the set itself; 1200 allows one extra sleep step.
    EXPECT_GE(waited, 1000u);
    EXPECT_LT(waited, 1200u);
    EXPECT_TRUE(next.TryCreate());
    next.Unlock();

    before = machine->clock().TickCountMs();
    Sxi::SystemMutex later(kGuid);
    // The set is already raised, so no sleep happens and the stopped clock does not move.
    EXPECT_EQ(machine->clock().TickCountMs(), before) << "a raised set is opened without delay";
    EXPECT_EQ(Value(Sets().front()), 1);
}

TEST_F(MacNamedMutex, EveryUserMayAddAMutexToTheSharedFolders) {
    Sxi::SystemMutex first(kGuid);
    ASSERT_FALSE(first.IsNull());
    // 01777 lets any user add entries while the sticky bit stops them from removing or renaming
    // anyone else's.
    for (std::string folder : {"/Library/Caches/Corvane", "/Library/Caches/Corvane/SXI Library", kSystemFolder.c_str()}) {
        auto node = disk().Node(folder);
        ASSERT_TRUE(node) << folder;
        EXPECT_EQ(node->mode & 07777, 01777u) << folder;
    }
    EXPECT_EQ(disk().Node(kSystemFolder + "/{6B1D2C3E-0F4A-4B5C-8D9E-A1B2C3D4E5F6}")->mode & 07777, 0755u);

    identity().AddUser({"claire", 502, 20, "", "/Users/claire"}, false);
    uint32_t hers = StartProcess(502, 20);
    // The scope lasts to the end of the test, so every mutex below is opened as user 502.
    sim::ProcessScope scope(hers);
    const Guid other = Guid::Parse(String("{00000000-0000-4000-8000-000000000001}"));
    Sxi::SystemMutex added(other);
    ASSERT_FALSE(added.IsNull()) << "a second user adds her own mutex folder";
    EXPECT_TRUE(added.TryCreate());
    Sxi::SystemMutex shared(kGuid);
    ASSERT_FALSE(shared.IsNull()) << "and opens the first user's";
    EXPECT_TRUE(shared.TryCreate());
    EXPECT_EQ(disk().Node(kSystemFolder + "/{00000000-0000-4000-8000-000000000001}")->uid, 502u);
}

TEST_F(MacNamedMutex, NullMutexesAndUserMutexes) {
    Sxi::SystemMutex none{Guid()};
    EXPECT_TRUE(none.IsNull());
    EXPECT_FALSE(none.TryCreate());
    EXPECT_FALSE(none.Lock());
    EXPECT_FALSE(none.Exists());
    // A backslash name with this prefix is refused, while the "Global" prefix used further down is
    // accepted.
    EXPECT_TRUE(Sxi::NamedMutex(String("bad\\name")).IsNull());

    Sxi::UserMutex user(kGuid);
    ASSERT_FALSE(user.IsNull());
    EXPECT_TRUE(user.Name().StartsWith(String("/Users/tester/Library/Caches/Corvane/SXI Library/Mutexes/")));
    EXPECT_TRUE(user.TryCreate());
    Sxi::SystemMutex system(kGuid);
    // The user and system mutexes live in different folders, so both can be held at once.
    EXPECT_TRUE(system.TryCreate()) << "another name, another set";

    // One failed folder creation leaves the mutex null rather than half made.
    machine->failures().Fail("mkdir", EACCES, 1);
    EXPECT_TRUE(Sxi::NamedMutex(String("Global\\fresh")).IsNull());
    machine->failures().Fail("semop", EINTR, 1);
    EXPECT_TRUE(Sxi::NamedMutex(String("Global\\raised")).IsNull()) << "a failed raise removes the set";
}

}  // namespace
