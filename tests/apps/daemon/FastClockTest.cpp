// The daemon with machine time running 500 times faster than real time: its ten-second read window
// is then 20 ms of real time and its thirty-second idle time 60 ms, so on a loaded machine requests
// race the read window and connections race the daemon's end. Whatever races, every reply is a
// decimal number.
//
// A daemon thread that waits its turn for 20 ms of real time lets ten machine seconds pass: its
// read window closes on a request that is already there, and it closes the connection unanswered,
// as it does for any client that stays silent that long. That is the clock outrunning the request,
// not an answer; such a connection is accepted only when the daemon logged the time-out, and the
// request is sent again, so a daemon that never answers still fails here.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <random>
#include <string>

#include "tests/apps/daemon/DaemonWorld.h"

namespace {

using namespace daemontest;

constexpr char kReadTimedOut[] = "launch(): recv timed out after";

class DaemonFastClock : public DaemonWorld {
protected:
    struct Exchange {
        std::string reply;
        bool closed = false;  // the daemon closed the connection (else no end within the limit)
    };
    // Sends a request and reads until the daemon closes, in short machine-time slices bounded by a
    // minute of real time: a daemon that neither answers nor closes fails instead of hanging.
    static Exchange Send(const std::string& request) {
        Exchange exchange;
        RawClient raw;
        if (raw.fd < 0) return exchange;
        raw.Send(request);
        raw.End();
        timeval slice{1, 0};
        posix::setsockopt(raw.fd, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!exchange.closed && std::chrono::steady_clock::now() < deadline) {
            char buffer[64];
            const ssize_t got = posix::recv(raw.fd, buffer, sizeof buffer, 0);
            if (got > 0) exchange.reply.append(buffer, static_cast<size_t>(got));
            exchange.closed = got == 0;
        }
        return exchange;
    }
    size_t ReadTimeOuts() {
        const std::string log = DaemonLog();
        size_t count = 0;
        for (size_t at = log.find(kReadTimedOut); at != std::string::npos; at = log.find(kReadTimedOut, at + 1)) ++count;
        return count;
    }
};

// A command text of random fields: the first mostly a command number, the rest numbers, words,
// empty fields, controls and text outside ASCII. Never UNINSTALL, which would remove the daemon.
Sxi::String RandomPlaintext(std::mt19937& random) {
    static const char* const pieces[] = {"0", "1", "3", "5", "9", "12", "13", "-1", "x", "\xC3\xA9", "\v", " ", "\r\n", kWifi};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(std::size(pieces)) - 1), count(0, 40), command(0, 14);
    for (;;) {
        std::string text = std::to_string(command(random));
        for (int i = count(random); i > 0; --i) text += pieces[pick(random)];
        if (text.substr(0, text.find('\v')) != "11") return Sxi::String::FromUtf8(text.c_str());
    }
}

bool IsDecimal(const std::string& text) {
    if (text.empty() || text.size() > 14) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])) && !(i == 0 && text[i] == '-' && text.size() > 1)) return false;
    return true;
}

TEST_F(DaemonFastClock, EveryReplyIsADecimalNumber) {
    ASSERT_EQ(Install(), OP_SUCCESS) << ClientLog();
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    machine->clock().RunFaster(500);
    size_t unanswered = 0;
    for (int i = 0; i < 150; ++i) {
        const std::string request = HexRequest(RandomPlaintext(random));
        Exchange exchange;
        for (int attempt = 1; exchange.reply.empty(); ++attempt) {
            exchange = Send(request);
            ASSERT_TRUE(exchange.closed) << "request " << i << ": the daemon neither answered nor closed within a minute";
            if (!exchange.reply.empty()) break;
            ++unanswered;
            ASSERT_EQ(ReadTimeOuts(), unanswered) << "request " << i << " was closed unanswered, and not for its read window";
            ASSERT_LT(attempt, 10) << "request " << i << " was never answered";
        }
        EXPECT_TRUE(IsDecimal(exchange.reply)) << "request " << i << " was answered '" << exchange.reply << "'";
    }
    RecordProperty("unanswered", static_cast<int>(unanswered));
}

}  // namespace
