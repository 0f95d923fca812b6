// BackgroundThread: the worker's record, thread objects, reports to the delegate on the main
// thread, restarting and abandoning (also from inside the report).
#include <gtest/gtest.h>

#include "sui/mac/lib/util/BackgroundThread.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "host/mac/NSApplication.h"
#include "host/mac/CFNumber.h"
#include "tests/sui/mac/MacSuiTest.h"
#include "tests/support/RealTime.h"

namespace {

// Work that waits until the test lets it end, and notes what it saw of its thread objects.
class GatedWork : public BackgroundThread {
public:
    void Release() {
        std::lock_guard lock(mutex_);
        open_ = true;
        gate_.notify_all();
    }
    bool WaitStarted() {
        std::unique_lock lock(mutex_);
        return started_.wait_for(lock, testsupport::kRealTimeLimit, [&] { return runs_ > 0; });
    }
    int runs() {
        std::lock_guard lock(mutex_);
        return runs_;
    }
    bool sawObject = false;
    using BackgroundThread::threadObjectForKey;

protected:
    void run() override {
        setThreadObject(NSNumber::numberWithInt(7), CFSTR("answer"));
        sawObject = threadObjectForKey(CFSTR("answer")) != nullptr;
        std::unique_lock lock(mutex_);
        ++runs_;
        started_.notify_all();
        gate_.wait(lock, [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable gate_, started_;
    bool open_ = false;
    int runs_ = 0;
};

class Delegate : public NSObject {
public:
    explicit Delegate(std::vector<std::string>& log, const char* name) : log_(log), name_(name) {}
    void Note(BackgroundThread* sender) { log_.push_back(name_ + (sender->running() ? " running" : " ended")); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class MacBackgroundThread : public suimactest::MacSuiTest {
protected:
    void SetUp() override {
        MacSuiTest::SetUp();
        NSApplication::sharedApplication();
    }
    // Turns the main run loop until `done` holds (the worker's report arrives there), for up to
    // `limit` of real time.
    template <class Done>
    bool TurnUntil(Done done, std::chrono::milliseconds limit = testsupport::kRealTimeLimit) {
        return testsupport::WaitUntil([&] {
            NSRunLoop::currentRunLoop()->runModeBeforeDate(NSDefaultRunLoopMode, 0);
            return done();
        }, limit);
    }
    static BackgroundThread::Callback Report() {
        return [](NSObject* delegate, BackgroundThread* sender) { static_cast<Delegate*>(delegate)->Note(sender); };
    }
};

TEST_F(MacBackgroundThread, RestartWhileRunningReportsTheOneWorkerOnceToTheSecondDelegate) {
    std::vector<std::string> log;
    auto* work = new GatedWork;
    auto* first = new Delegate(log, "first");
    auto* second = new Delegate(log, "second");
    work->startWithDelegate(first, Report());
    ASSERT_TRUE(work->WaitStarted());
    EXPECT_TRUE(work->running());
    EXPECT_TRUE(work->sawObject);
    work->startWithDelegate(second, Report());
    EXPECT_EQ(first->retainCount(), 1) << "the first delegate is let go";
    work->Release();
    ASSERT_TRUE(TurnUntil([&] { return !log.empty(); }));
    TurnUntil([] { return false; }, std::chrono::milliseconds(50));  // nothing more arrives
    EXPECT_EQ(log, (std::vector<std::string>{"second ended"}));
    EXPECT_EQ(work->runs(), 1);
    EXPECT_EQ(work->threadObjectForKey(CFSTR("answer")), nullptr) << "no worker, no thread objects";
    work->release();
    first->release();
    second->release();
}

TEST_F(MacBackgroundThread, AbandonedWorkerReportsToNobodyAndLeavesTheNextWorkerAlone) {
    std::vector<std::string> log;
    auto* work = new GatedWork;
    auto* first = new Delegate(log, "first");
    auto* second = new Delegate(log, "second");
    work->startWithDelegate(first, Report());
    ASSERT_TRUE(work->WaitStarted());
    work->abandonThread();
    EXPECT_FALSE(work->running());
    EXPECT_EQ(first->retainCount(), 1);
    // A new worker starts beside the abandoned one; both wait at the gate, then end.
    work->startWithDelegate(second, Report());
    ASSERT_TRUE(TurnUntil([&] { return work->runs() == 2; }));
    EXPECT_TRUE(work->running());
    work->Release();
    ASSERT_TRUE(TurnUntil([&] { return !log.empty(); }));
    TurnUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(log, (std::vector<std::string>{"second ended"})) << "one report, for the worker that was not abandoned";
    work->release();
    first->release();
    second->release();
}

TEST_F(MacBackgroundThread, TheReportMayAbandonOrRestartTheObject) {
    std::vector<std::string> log;
    auto* work = new GatedWork;
    work->Release();  // the work ends at once
    auto* delegate = new Delegate(log, "delegate");
    int reports = 0;
    work->startWithDelegate(delegate, [&](NSObject* target, BackgroundThread* sender) {
        static_cast<Delegate*>(target)->Note(sender);
        sender->abandonThread();  // does nothing while reporting
        if (++reports == 1) sender->startWithDelegate(target, nullptr);  // a second run, reported to nobody
    });
    ASSERT_TRUE(TurnUntil([&] { return work->runs() == 2 && !work->running(); }));
    TurnUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(log, (std::vector<std::string>{"delegate ended"}));
    EXPECT_EQ(delegate->retainCount(), 2) << "kept by the object after the report";

    work->startWithDelegate(nullptr, nullptr);  // no delegate: the work runs, nobody hears
    // Nothing is heard, so the end is that the worker and its report have let go of the object:
    // a worker that no longer runs may still be handing its report to the main thread.
    ASSERT_TRUE(TurnUntil([&] { return work->runs() == 3 && !work->running() && work->retainCount() == 1; }));
    EXPECT_EQ(delegate->retainCount(), 1);
    work->release();
    delegate->release();
}

TEST_F(MacBackgroundThread, AThreadThatCannotStartRunsNothingUntilTheObjectIsAbandoned) {
    std::vector<std::string> log;
    auto* work = new GatedWork;
    work->Release();
    auto* delegate = new Delegate(log, "delegate");
    machine->failures().Fail("detachNewThreadSelector", 1, 1);
    work->startWithDelegate(delegate, Report());
    TurnUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(work->runs(), 0);
    EXPECT_FALSE(work->running());
    EXPECT_TRUE(log.empty()) << "no work, no report";
    // The object still counts the start that never came; abandoning it lets a new start run.
    work->startWithDelegate(delegate, Report());
    TurnUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_EQ(work->runs(), 0);
    work->abandonThread();
    work->startWithDelegate(delegate, Report());
    ASSERT_TRUE(TurnUntil([&] { return !log.empty(); }));
    EXPECT_EQ(log, (std::vector<std::string>{"delegate ended"}));
    EXPECT_EQ(work->runs(), 1);
    work->release();
    delegate->release();
}

}  // namespace
