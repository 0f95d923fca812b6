/*
 * Tests cover Trace. TraceArg turns each kind of argument into UTF-8 bytes. Sxi::Trace fills %n
 * placeholders and passes the message with its level to each registered ITraceCallback.
 * ReleaseCallbacks calls Release on the listeners in registration order and empties the list.
 * Listeners are passed as pointers to objects the tests own, so each test that registers one must
 * release the list before that object goes; the fixture does it in TearDown.
 */
#include "sxi/core/Trace.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Encodes the String as UTF-8 without a terminator, so it compares with narrow literals.
std::string TraceText(const Sxi::String& s) {
    Sxi::ByteArray bytes = s.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

std::string TraceBytes(const Sxi::TraceArg& arg) {
    return std::string(reinterpret_cast<const char*>(arg.Bytes().Data()), static_cast<size_t>(arg.Bytes().Size()));
}

// Records each trace under a mutex, since traces may arrive from several threads, and counts
// Release calls.
struct Recorder : Sxi::ITraceCallback {
    void Release() override { ++released; }
    void Trace(int level, const Sxi::String& message) override {
        std::lock_guard lock(mutex);
        lines.emplace_back(level, TraceText(message));
    }
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> lines;
    int released = 0;
};

// Listeners registered by a test are dropped before they go.
class SxiTrace : public ::testing::Test {
protected:
    void TearDown() override { Sxi::Trace::ReleaseCallbacks(); }
    Recorder recorder;
};

TEST(SxiTraceArg, HoldsTheUtf8TextOfEachKindOfValue) {
    // A String becomes UTF-8 and narrow text is kept as its bytes; an integer, a ByteArray (as
    // spaced hex), a Guid (upper case, in braces) and a Version (dotted) become text, and a null
    // char pointer gives no bytes.
    EXPECT_EQ(TraceBytes(Sxi::TraceArg(Sxi::String(u"gr\u00FC\u00DFe"))), "gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(TraceBytes(Sxi::TraceArg("raw \xFF bytes")), "raw \xFF bytes") << "narrow text passes unchanged";
    EXPECT_EQ(TraceBytes(Sxi::TraceArg(-42)), "-42");
    EXPECT_EQ(TraceBytes(Sxi::TraceArg(Sxi::ByteArray("\x0A\xFF\x00", 3))), "0A FF 00");
    EXPECT_EQ(TraceBytes(Sxi::TraceArg(Sxi::Guid::Parse("6b29fc40-ca47-1067-b31d-00dd010662da"))),
              "{6B29FC40-CA47-1067-B31D-00DD010662DA}");
    EXPECT_EQ(TraceBytes(Sxi::TraceArg(Sxi::Version(0, 7, 14212, 1))), "0.7.14212.1");
    EXPECT_EQ(TraceBytes(Sxi::TraceArg(static_cast<const char*>(nullptr))), "");
    Sxi::TraceArg arg("shared");
    // A literal argument is held as read-only bytes and converts back to an equal String.
    EXPECT_TRUE(arg.Bytes().IsReadOnly());
    EXPECT_EQ(arg.ToString(), Sxi::String("shared"));
}

TEST_F(SxiTrace, ListenersReceiveEveryLevelOnceEach) {
    // Adding the same listener twice and adding null still give one delivery of each message.
    Sxi::Trace::AddCallback(&recorder);
    Sxi::Trace::AddCallback(&recorder);
    Sxi::Trace::AddCallback(nullptr);
    // %1 and %2 take arguments by position, a % not followed by a digit stays literal, %% gives
    // one %, and a placeholder with no argument becomes empty. The expected lines show that a
    // malformed %x empties the whole message.
    Sxi::Trace(3, "verbose %1 of %2", "line", 2);
    Sxi::Trace(0, "100% done");
    Sxi::Trace(1, "%%1 is %1", Sxi::String("literal"));
    Sxi::Trace(2, "%2 missing", "one");
    Sxi::Trace(2, "broken %x", "one");
    // The format text is not read as UTF-8: the expected line holds one replacement character for
    // each byte above 0x7F.
    Sxi::Trace(2, "caf\xC3\xA9");
    std::vector<std::pair<int, std::string>> expected{{3, "verbose line of 2"},
                                                      {0, "100% done"},
                                                      {1, "%1 is literal"},
                                                      {2, " missing"},
                                                      {2, ""},
                                                      {2, "caf\xEF\xBF\xBD\xEF\xBF\xBD"}};
    EXPECT_EQ(recorder.lines, expected);
}

TEST_F(SxiTrace, ReleaseCallbacksReleasesEachInOrderAndEmptiesTheList) {
    std::vector<int> order;
    struct Ordered : Sxi::ITraceCallback {
        Ordered(std::vector<int>& order, int id) : order(order), id(id) {}
        void Release() override { order.push_back(id); }
        void Trace(int, const Sxi::String&) override { ++traced; }
        std::vector<int>& order;
        int id;
        int traced = 0;
    };
    Ordered first(order, 1), second(order, 2);
    Sxi::Trace::AddCallback(&first);
    Sxi::Trace::AddCallback(&second);
    // Each listener sees this trace once; after ReleaseCallbacks neither sees the next one, and
    // Release ran in registration order.
    Sxi::Trace(2, "seen");
    Sxi::Trace::ReleaseCallbacks();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    Sxi::Trace(2, "unseen");
    EXPECT_EQ(first.traced, 1);
    EXPECT_EQ(second.traced, 1);
}

TEST_F(SxiTrace, ConcurrentTracesAreSerialised) {
    // Counts how many Trace calls overlap; any overlap raises maxActive above 1.
    struct Counter : Sxi::ITraceCallback {
        void Release() override {}
        void Trace(int, const Sxi::String&) override {
            int inside = ++active;
            maxActive = std::max(maxActive.load(), inside);
            ++count;
            --active;
        }
        std::atomic<int> active{0}, maxActive{0}, count{0};
    } counter;
    Sxi::Trace::AddCallback(&counter);
    // This destructor runs before counter's, so the list is released while counter still exists,
    // even if an assertion ends the test early.
    struct Release {
        ~Release() { Sxi::Trace::ReleaseCallbacks(); }
    } releaseBeforeTheCounterGoes;
    std::vector<std::thread> threads;
    // Four threads of 500 traces each, 2000 in all.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) Sxi::Trace(2, "thread %1 line %2", t, i);
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter.count, 2000);
    EXPECT_EQ(counter.maxActive, 1) << "listeners run one trace at a time";
}

}  // namespace
