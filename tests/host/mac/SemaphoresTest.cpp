// System V semaphore sets shared by the machine's processes, and Multiprocessing semaphores.
#include <gtest/gtest.h>

#include <thread>

#include "host/mac/Multiprocessing.h"
#include "host/mac/posix.h"
#include "host/sim/MacSemaphores.h"
#include "host/sim/Processes.h"
#include "tests/host/mac/MacTest.h"

namespace {

class MacSemaphoreSets : public mactest::MacTest {
protected:
    // The folder is made first because ftok needs an existing path; a missing one gives -1 and
    // ENOENT.
    key_t Key() {
        disk().CreateFolder("/private/tmp/m");
        return posix::ftok("/private/tmp/m", 0x34);
    }
    // The zeroed sembuf makes every operation act on semaphore 0 of the set.
    static int Op(int id, short change, short flags) {
        struct sembuf op{};
        op.sem_op = change;
        op.sem_flg = flags;
        return posix::semop(id, &op, 1);
    }
    // Starts a second process and returns its id, for ProcessScope and for ending it later.
    uint32_t Other() { return machine->State<sim::Processes>().Start("/usr/bin/true"); }
};

TEST_F(MacSemaphoreSets, KeysComeFromThePathsIdentity) {
    key_t key = Key();
    ASSERT_NE(key, -1);
    EXPECT_EQ(static_cast<uint32_t>(key) >> 24, 0x34u) << "the project id is the top byte";
    // A trailing slash names the same folder, so the key is the same.
    EXPECT_EQ(posix::ftok("/private/tmp/m/", 0x34), key) << "the same folder";
    disk().CreateFolder("/private/tmp/n");
    EXPECT_NE(posix::ftok("/private/tmp/n", 0x34), key);
    EXPECT_EQ(posix::ftok("/private/tmp/none", 0x34), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(MacSemaphoreSets, CreationOpeningAndAccess) {
    key_t key = Key();
    int id = posix::semget(key, 1, IPC_CREAT | IPC_EXCL | 0644);
    ASSERT_GE(id, 0);
    // IPC_EXCL makes a second create fail with EEXIST; without IPC_CREAT the same key opens the
    // existing set.
    EXPECT_EQ(posix::semget(key, 1, IPC_CREAT | IPC_EXCL | 0644), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(posix::semget(key, 1, 0644), id);
    EXPECT_EQ(posix::semctl(id, 0, GETVAL), 0) << "a new set starts at 0";

    struct semid_ds status{};
    posix::semun argument{};
    argument.buf = &status;
    ASSERT_EQ(posix::semctl(id, 0, IPC_STAT, argument), 0);
    // sem_otime stays 0 until the first semop and is set by it; sem_ctime is set at creation.
    EXPECT_EQ(status.sem_otime, 0) << "no operation yet";
    EXPECT_NE(status.sem_ctime, 0);
    ASSERT_EQ(Op(id, 1, 0), 0);
    ASSERT_EQ(posix::semctl(id, 0, IPC_STAT, argument), 0);
    EXPECT_NE(status.sem_otime, 0);

    // Another user may read a 0644 set but neither alter nor remove it.
    machine->State<sim::MacIdentity>().AddUser({"claire", 502, 20, "", "/Users/claire"}, false);
    BecomeUser(502, 20, {20});
    // The mode asked for must fit what the set grants this user: 0644 asks for the owner's write
    // bit, so claire gets EACCES, while 0444 opens it.
    EXPECT_EQ(posix::semget(key, 1, 0644), -1);
    EXPECT_EQ(errno, EACCES) << "asking for the owner's write access";
    EXPECT_EQ(posix::semget(key, 1, 0444), id);
    EXPECT_EQ(posix::semctl(id, 0, GETVAL), 1);
    EXPECT_EQ(Op(id, -1, IPC_NOWAIT), -1);
    EXPECT_EQ(errno, EACCES);
    // Altering needs write permission (EACCES), removing needs the owner (EPERM).
    EXPECT_EQ(posix::semctl(id, 0, IPC_RMID), -1);
    EXPECT_EQ(errno, EPERM);
    BecomeUser(501, 20, {20, 80});
    ASSERT_EQ(posix::semctl(id, 0, IPC_RMID), 0);
    EXPECT_EQ(posix::semget(key, 1, 0644), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(MacSemaphoreSets, WaitsRunOnTheMachineClockAndEndWithTheSet) {
    int id = posix::semget(Key(), 1, IPC_CREAT | 0666);
    ASSERT_GE(id, 0);
    EXPECT_EQ(Op(id, -1, IPC_NOWAIT), -1);
    EXPECT_EQ(errno, EAGAIN);

    int result = 1;
    std::thread waiter([&] { result = Op(id, -1, 0); });
    // Waiting until the thread sleeps makes sure the give comes after the take has blocked.
    ASSERT_TRUE(mactest::Asleep(processes()));
    ASSERT_EQ(Op(id, 1, 0), 0);
    waiter.join();
    EXPECT_EQ(result, 0) << "the give woke the taker";
    EXPECT_EQ(posix::semctl(id, 0, GETVAL), 0);

    int error = 0;
    std::thread orphan([&] {
        result = Op(id, -1, 0);
        // errno is per thread, so it is read inside the waiting thread.
        error = errno;
    });
    ASSERT_TRUE(mactest::Asleep(processes()));
    // Removing the set wakes its sleeper with -1 and EIDRM.
    ASSERT_EQ(posix::semctl(id, 0, IPC_RMID), 0);
    orphan.join();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error, EIDRM);
}

TEST_F(MacSemaphoreSets, AnEndingProcessGivesBackWhatItTookWithUndo) {
    int id = posix::semget(Key(), 1, IPC_CREAT | 0666);
    // The value 2 drops to 0 in the other process; when it ends only the 1 taken with SEM_UNDO is
    // given back, leaving 1.
    ASSERT_EQ(Op(id, 2, 0), 0);
    uint32_t other = Other();
    {
        sim::ProcessScope scope(other);
        ASSERT_EQ(Op(id, -1, SEM_UNDO), 0);
        ASSERT_EQ(Op(id, -1, 0), 0) << "taken without undo";
    }
    EXPECT_EQ(posix::semctl(id, 0, GETVAL), 0);
    machine->State<sim::Processes>().End(other, 0);
    EXPECT_EQ(posix::semctl(id, 0, GETVAL), 1) << "only the undo part comes back";

    // Two operations apply together or not at all.
    struct sembuf both[2] = {};
    both[0].sem_op = -1;
    both[1].sem_op = -1;
    both[1].sem_flg = IPC_NOWAIT;
    // Both act on semaphore 0: taking 2 from 1 cannot succeed without waiting, the second asks not
    // to wait, so the set stays at 1.
    EXPECT_EQ(posix::semop(id, both, 2), -1);
    EXPECT_EQ(posix::semctl(id, 0, GETVAL), 1);
}

TEST_F(MacSemaphoreSets, MultiprocessingSemaphoresCountUpToTheirMaximum) {
    MPSemaphoreID semaphore = nullptr;
    // Maximum 2, starting at 1: one signal reaches 2, a second fails; two waits bring it to 0, and
    // then an immediate wait times out.
    ASSERT_EQ(MPCreateSemaphore(2, 1, &semaphore), noErr);
    EXPECT_EQ(MPSignalSemaphore(semaphore), noErr);
    EXPECT_EQ(MPSignalSemaphore(semaphore), kMPInsufficientResourcesErr);
    EXPECT_EQ(MPWaitOnSemaphore(semaphore, kDurationImmediate), noErr);
    EXPECT_EQ(MPWaitOnSemaphore(semaphore, kDurationForever), noErr);
    EXPECT_EQ(MPWaitOnSemaphore(semaphore, kDurationImmediate), kMPTimeoutErr);

    OSStatus waited = 1;
    std::thread waiter([&] { waited = MPWaitOnSemaphore(semaphore, kDurationForever); });
    ASSERT_TRUE(mactest::Asleep(processes()));
    EXPECT_EQ(MPSignalSemaphore(semaphore), noErr);
    waiter.join();
    EXPECT_EQ(waited, noErr);

    std::thread limited([&] { waited = MPWaitOnSemaphore(semaphore, 500); });
    ASSERT_TRUE(mactest::Asleep(processes()));
    // The wait of 500 runs on the machine clock, so only advancing that clock by 500 ends it with
    // a timeout.
    machine->clock().Advance(500);
    limited.join();
    EXPECT_EQ(waited, kMPTimeoutErr);
    EXPECT_EQ(MPDeleteSemaphore(semaphore), noErr);
    // A maximum of 0 is refused with paramErr.
    EXPECT_EQ(MPCreateSemaphore(0, 0, &semaphore), paramErr);
}

}  // namespace
