/*
 * Exercises Unix-domain stream sockets on the simulated machine. A fixture creates a listening
 * socket at one fixed path through the machine's socket state and connects clients through the
 * posix layer. The tests cover permission and liveness checks on connect, byte transfer with peer
 * ids and end of stream, failure switches that split or fail transfers, and SIGPIPE in a spawned
 * program. Receive timeouts and kqueue waits run on a separate std::thread; the test waits until
 * the simulated process is asleep before advancing the machine clock, so the timeout comes from
 * that advance and not from real time.
 */
#include "host/mac/posix_socket.h"

#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "host/mac/posix_event.h"
#include "host/mac/posix_io.h"
#include "host/mac/posix_process.h"
#include "host/mac/posix_spawn.h"
#include "host/sim/MacSockets.h"
#include "tests/host/mac/MacTest.h"

namespace {

constexpr char kSocketPath[] = "/var/run/test.socket";

class MacUnixSockets : public mactest::MacTest {
protected:
    // The machine keeps its socket table as shared state, so every test reaches the same listener
    // registry through this accessor.
    sim::MacSockets& sockets() { return machine->State<sim::MacSockets>(); }
    // A listener at the path as launchd makes it, installed as a descriptor of the own process.
    int Listen(uint32_t mode = 0660, uint32_t gid = sim::MacIdentity::kAdmin) {
        std::shared_ptr<sim::MacSocketFile> listener;
        EXPECT_EQ(sockets().Listen(kSocketPath, 0, gid, mode, listener), 0);
        return processes().Install(own(), listener);
    }
    // Returns a connected descriptor, or -1 with connect's errno, after closing the unused socket.
    static int ConnectTo(const char* path = kSocketPath) {
        int fd = posix::socket(AF_UNIX, SOCK_STREAM, 0);
        posix::sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Copying at most size - 1 bytes leaves the last byte as the zero from
        // value-initialization, so the path stays terminated.
        std::strncpy(address.sun_path, path, sizeof address.sun_path - 1);
        // sun_len counts the one-byte length and family fields plus the path without its
        // terminator: 20 + 2 = 22 for kSocketPath.
        address.sun_len = static_cast<uint8_t>(std::strlen(path) + 2);
        if (posix::connect(fd, reinterpret_cast<const posix::sockaddr*>(&address), sizeof address) != 0) {
            // errno is saved because close may overwrite it before the caller reads it.
            int error = errno;
            posix::close(fd);
            errno = error;
            return -1;
        }
        return fd;
    }
};

TEST_F(MacUnixSockets, ConnectChecksTheNodeTheListenerAndTheCallersIds) {
    errno = 0;
    // With nothing listening yet there is no node at the path, so connect fails with ENOENT.
    EXPECT_EQ(ConnectTo(), -1);
    EXPECT_EQ(errno, ENOENT);

    int listener = Listen();
    auto node = disk().Node(kSocketPath);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->uid, 0u);
    EXPECT_EQ(node->gid, sim::MacIdentity::kAdmin);
    EXPECT_EQ(node->mode & 07777, 0660u);

    // The console user "tester" is an administrator; "guest" is not.
    machine->State<sim::MacIdentity>().AddUser({"guest", 502, sim::MacIdentity::kStaff, "Guest", "/Users/guest"}, false);
    // This user is neither the owner nor in the admin group, and mode 0660 grants others nothing,
    // so connect fails with EACCES.
    BecomeUser(502, sim::MacIdentity::kStaff, {sim::MacIdentity::kStaff});
    EXPECT_EQ(ConnectTo(), -1);
    EXPECT_EQ(errno, EACCES);
    // Admin membership among the supplementary groups is enough for the group bits to allow
    // connecting.
    BecomeUser(501, sim::MacIdentity::kStaff, {sim::MacIdentity::kStaff, sim::MacIdentity::kAdmin});
    int client = ConnectTo();
    EXPECT_GE(client, 0) << std::strerror(errno);
    posix::close(client);

    // The node stays, but nobody listens once the last descriptor of the listener is gone.
    posix::close(listener);
    // The node still exists, so the error is ECONNREFUSED rather than ENOENT.
    EXPECT_EQ(ConnectTo(), -1);
    EXPECT_EQ(errno, ECONNREFUSED);
}

TEST_F(MacUnixSockets, ABytesRoundTripWithPeerIdsAndTheEndOfTheStream) {
    int listener = Listen();
    BecomeUser(501, sim::MacIdentity::kStaff, {sim::MacIdentity::kStaff, sim::MacIdentity::kAdmin});
    int client = ConnectTo();
    ASSERT_GE(client, 0);
    int server = posix::accept(listener, nullptr, nullptr);
    ASSERT_GE(server, 0);

    // The 99 values are sentinels, so a call that left them untouched would fail the checks below.
    uid_t uid = 99;
    gid_t gid = 99;
    ASSERT_EQ(posix::getpeereid(server, &uid, &gid), 0);
    // The server sees the client's uid and the primary gid given to BecomeUser.
    EXPECT_EQ(uid, 501u);
    EXPECT_EQ(gid, sim::MacIdentity::kStaff);
    ASSERT_EQ(posix::getpeereid(client, &uid, &gid), 0);
    EXPECT_EQ(uid, 0u);

    ASSERT_EQ(posix::send(client, "12AB", 4, 0), 4);
    // Shutting down the write side lets the server's second recv return 0 instead of blocking.
    ASSERT_EQ(posix::shutdown(client, SHUT_WR), 0);
    // The buffer is zeroed so that the 4 bytes received form a terminated string for EXPECT_STREQ.
    char buffer[16] = {};
    EXPECT_EQ(posix::recv(server, buffer, sizeof buffer, 0), 4);
    EXPECT_STREQ(buffer, "12AB");
    EXPECT_EQ(posix::recv(server, buffer, sizeof buffer, 0), 0);  // the client's end

    ASSERT_EQ(posix::send(server, "0", 1, 0), 1);
    posix::close(server);
    // Data sent before the server closed is still delivered; only then does recv report the end
    // with 0.
    EXPECT_EQ(posix::recv(client, buffer, sizeof buffer, 0), 1);
    EXPECT_EQ(posix::recv(client, buffer, sizeof buffer, 0), 0);
    posix::close(client);
    posix::close(listener);
}

TEST_F(MacUnixSockets, AReceiveTimeOutRunsOnTheMachineClock) {
    int listener = Listen();
    int client = ConnectTo();
    int server = posix::accept(listener, nullptr, nullptr);
    timeval wait{2, 0};
    ASSERT_EQ(posix::setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait), 0);
    ssize_t got = 1;
    int error = 0;
    // recv blocks until the timeout, so it runs on its own thread while this thread drives the
    // clock.
    std::thread reader([&] {
        char byte;
        got = posix::recv(server, &byte, 1, 0);
        error = errno;
    });
    // Advancing before the reader is asleep could pass the timeout before recv starts waiting.
    ASSERT_TRUE(mactest::Asleep(processes()));
    machine->clock().Advance(1999);
    // The two steps add up to exactly the 2000 ms timeout, after which recv fails with EAGAIN.
    machine->clock().Advance(1);
    reader.join();
    EXPECT_EQ(got, -1);
    EXPECT_EQ(error, EAGAIN);
    for (int fd : {client, server, listener}) posix::close(fd);
}

TEST_F(MacUnixSockets, FailureSwitchesSplitShortenAndFailTransfers) {
    int listener = Listen();
    int client = ConnectTo();
    int server = posix::accept(listener, nullptr, nullptr);
    machine->failures().Fail("send-partial", 3, 1);
    // With the switch armed, only 3 of the 8 bytes are taken; the remaining DEFGH is resent and
    // goes through whole.
    EXPECT_EQ(posix::send(client, "ABCDEFGH", 8, 0), 3);
    EXPECT_EQ(posix::send(client, "DEFGH", 5, 0), 5);
    machine->failures().Fail("recv-split", 2, 1);
    char buffer[16] = {};
    // The split switch makes the first recv return 2 bytes; the next one returns the other 6.
    EXPECT_EQ(posix::recv(server, buffer, sizeof buffer, 0), 2);
    EXPECT_EQ(posix::recv(server, buffer + 2, sizeof buffer - 2, 0), 6);
    EXPECT_STREQ(buffer, "ABCDEFGH");
    for (int error : {ECONNRESET, EINTR}) {
        // The switch's value is the errno that the failing recv reports, checked for each error in
        // turn.
        machine->failures().Fail("recv", static_cast<uint32_t>(error), 1);
        EXPECT_EQ(posix::recv(server, buffer, sizeof buffer, 0), -1);
        EXPECT_EQ(errno, error);
    }
    for (int fd : {client, server, listener}) posix::close(fd);
}

// A program that sends to a peer that already closed: ends by SIGPIPE unless protected.
int SendToClosedPeer(sim::ProgramContext& context, bool protect, bool ignore) {
    int client = posix::socket(AF_UNIX, SOCK_STREAM, 0);
    posix::sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, kSocketPath);
    // Exit codes 10 and 11 mark setup failures, so they cannot be mistaken for the wait statuses
    // the test expects.
    if (posix::connect(client, reinterpret_cast<const posix::sockaddr*>(&address), sizeof address) != 0) return 10;
    int on = 1;
    // With SO_NOSIGPIPE set, the send returns EPIPE instead of raising the signal.
    if (protect) posix::setsockopt(client, SOL_SOCKET, posix::SO_NOSIGPIPE, &on, sizeof on);
    if (ignore) posix::signal(SIGPIPE, SIG_IGN);
    // Waits until the test closed the accepted end.
    char byte;
    posix::recv(client, &byte, 1, 0);
    // Any result other than -1 with EPIPE is reported as exit code 11.
    if (posix::send(client, "x", 1, 0) != -1 || errno != EPIPE) return 11;
    (void)context;
    return 0;
}

TEST_F(MacUnixSockets, ASendToAClosedPeerEndsAnUnprotectedProgramBySigpipe) {
    // Mode 0666 lets the spawned program connect whatever ids it runs with.
    int listener = Listen(0666);
    struct Case {
        bool protect, ignore;
        int status;
    } cases[] = {{false, false, SIGPIPE}, {true, false, 0}, {false, true, 0}};
    for (const Case& c : cases) {
        // The program is installed again for each case so that its lambda captures that case's
        // flags.
        processes().Install("/usr/bin/sender", [c](sim::ProgramContext& context) { return SendToClosedPeer(context, c.protect, c.ignore); });
        pid_t pid = 0;
        char* argv[] = {const_cast<char*>("/usr/bin/sender"), nullptr};
        ASSERT_EQ(posix::posix_spawn(&pid, "/usr/bin/sender", nullptr, nullptr, argv, nullptr), 0);
        int server = posix::accept(listener, nullptr, nullptr);
        ASSERT_GE(server, 0);
        // Closing the accepted end at once is what ends the program's recv and makes its send hit
        // a closed peer.
        posix::close(server);
        int status = -1;
        ASSERT_EQ(posix::waitpid(pid, &status, 0), pid);
        EXPECT_EQ(status, c.status) << c.protect << c.ignore;
    }
    posix::close(listener);
}

TEST_F(MacUnixSockets, KqueueReportsAWaitingConnectionAndTimesOutOnTheClock) {
    int listener = Listen();
    int queue = posix::kqueue();
    ASSERT_GE(queue, 0);
    // A read filter on a listening socket fires when a connection is waiting to be accepted.
    struct posix::kevent change = {static_cast<uintptr_t>(listener), posix::EVFILT_READ, posix::EV_ADD, 0, 0, nullptr};
    ASSERT_EQ(posix::kevent(queue, &change, 1, nullptr, 0, nullptr), 0);
    struct posix::kevent event = {};
    timespec none{0, 0};
    // A zero timeout makes kevent poll, and it reports 0 events before any client connects.
    EXPECT_EQ(posix::kevent(queue, nullptr, 0, &event, 1, &none), 0);

    int client = ConnectTo();
    ASSERT_EQ(posix::kevent(queue, nullptr, 0, &event, 1, &none), 1);
    EXPECT_EQ(event.ident, static_cast<uintptr_t>(listener));
    // Accepting takes the pending connection off the queue, so the later wait has nothing to
    // report and can only time out.
    int server = posix::accept(listener, nullptr, nullptr);

    int count = -1;
    std::thread waiter([&] {
        struct posix::kevent got = {};
        timespec thirty{30, 0};
        count = posix::kevent(queue, nullptr, 0, &got, 1, &thirty);
    });
    ASSERT_TRUE(mactest::Asleep(processes()));
    // 30000 ms is exactly the waiter's 30 s timeout, so kevent returns 0 events.
    machine->clock().Advance(30000);
    waiter.join();
    EXPECT_EQ(count, 0);

    machine->failures().Fail("kevent", EINTR, 1);
    // The armed switch makes the next kevent fail with the given errno, even with a zero timeout.
    EXPECT_EQ(posix::kevent(queue, nullptr, 0, &event, 1, &none), -1);
    EXPECT_EQ(errno, EINTR);
    for (int fd : {client, server, listener, queue}) posix::close(fd);
}

}  // namespace
