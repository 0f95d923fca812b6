/*
 * Tests for the library's start and stop on a simulated machine. Initialize binds the callback
 * manager and captures the operating system's popup settings. Library::Obtain makes objects on
 * demand and registers their cleanups. Uninitialize runs those cleanups newest first, empties
 * their slots, releases trace listeners and detaches the log. The fixture resets the popup capture
 * and the cached system facts before each test and undoes the start and the binding after it, so
 * no test sees state left by another.
 */
#include "sxi/core/Library.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Machine.h"
#include "tests/support/Platform.h"
#if SXI_PLATFORM_WIN
#include "host/win/windows.h"
#endif
#include "sxi/core/LogFile.h"
#include "sxi/core/Trace.h"
#include "sxi/core/Version.h"
#include "sxi/core/CallbackManager.h"
#include "sxi/core/PopupSettings.h"
#include "sxi/core/System.h"

namespace {

// Encodes without a terminator, so the result compares equal to plain literals without a trailing
// NUL.
std::string LibraryUtf8(const Sxi::String& s) {
    Sxi::ByteArray bytes = s.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// A trace listener that records its lines and its release.
struct Listener : Sxi::ITraceCallback {
    // Counted, not acted on: the tests expect exactly one release per stop, even when Uninitialize
    // is called twice.
    void Release() override { ++released; }
    void Trace(int level, const Sxi::String& message) override {
        // Joins level and text with a space, e.g. level 0 and "x" give "0 x".
        lines.push_back(std::to_string(level) + " " + LibraryUtf8(message));
    }
    std::vector<std::string> lines;
    int released = 0;
};

// Made on demand by "library code"; records its deletion.
std::vector<std::string> deleted;
// Stands for an object the library makes on demand. Its destructor appends its name to the global
// list that SetUp clears, so a test sees which objects the stop destroyed and in what order.
struct Cached {
    explicit Cached(std::string name) : name(std::move(name)) {}
    ~Cached() { deleted.push_back(name); }
    std::string name;
};

class SxiLibrary : public ::testing::Test {
protected:
    // Forgets any captured popup settings and cached system facts, so the next Initialize reads
    // them afresh from this test's machine.
    void SetUp() override {
        deleted.clear();
        Sxi::OsPopups::ForgetOriginalSettingsForTesting();
        Sxi::System::ResetCachedFacts();
    }
    void TearDown() override {
        Sxi::Uninitialize();
        Sxi::CallbackManager::Uninitialize();  // left bound when a test stopped the library elsewhere
        Sxi::OsPopups::ForgetOriginalSettingsForTesting();
        Sxi::LogFile::ResetFlushEveryLineForTesting();
    }

    // The simulated machine the library's calls run against for the length of one test.
    platform::ScopedMachine machine;
};

TEST_F(SxiLibrary, InitialiseOnceBindsTheCallbacksAndCapturesThePopupSettings) {
    EXPECT_FALSE(Sxi::Library::IsInitialized());
    ASSERT_TRUE(Sxi::Initialize());
    EXPECT_TRUE(Sxi::Library::IsInitialized());
    EXPECT_TRUE(Sxi::CallbackManager::IsInitialized());
#if SXI_PLATFORM_MAC
    // A Mac without any Wi-Fi interface: nothing to fall back on.
    EXPECT_EQ(LibraryUtf8(Sxi::OsPopups::ToText(Sxi::OsPopups::OriginalSettingsIfCaptured())), "AJMF=DoNothing");
#else
    // The settings text captured on a default simulated machine outside the Mac.
    EXPECT_EQ(LibraryUtf8(Sxi::OsPopups::ToText(Sxi::OsPopups::OriginalSettingsIfCaptured())), "CMNT=Auto;BTPS=Auto;CNK=Auto");
#endif
#if SXI_PLATFORM_WIN
    // On Windows, no listener window exists when no callback has been registered.
    EXPECT_EQ(FindWindowW(u"SXI Event Listener Window", nullptr), nullptr) << "no callback, no listener window";
#endif

    // Static so that the slot still exists when Uninitialize empties it, and so the capture-less
    // factory lambdas can use it.
    static Cached* first = nullptr;
    ASSERT_NE(Sxi::Library::Obtain(first, [] { return new Cached("first"); }), nullptr);

    Listener listener;
    Sxi::Trace::AddCallback(&listener);
    // A second start fails, reports at level 0 to the listener and keeps the existing state.
    EXPECT_FALSE(Sxi::Initialize());
    EXPECT_EQ(listener.lines, std::vector<std::string>{"0 Sxi::Initialize() has already been called!"});
    EXPECT_NE(first, nullptr) << "the first state is untouched";

    // The stop deletes the made object, empties its slot, releases the listener once and unbinds
    // the callback manager.
    Sxi::Uninitialize();
    EXPECT_FALSE(Sxi::Library::IsInitialized());
    EXPECT_FALSE(Sxi::CallbackManager::IsInitialized());
    EXPECT_EQ(deleted, std::vector<std::string>{"first"});
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(listener.released, 1);

    Sxi::Uninitialize();  // again: nothing
    EXPECT_EQ(listener.released, 1);
    ASSERT_TRUE(Sxi::Initialize()) << "a fresh start after a stop";
}

// Three objects registered in the order first, second, third must be destroyed third, second,
// first.
TEST_F(SxiLibrary, CleanupsRunNewestFirstAndEmptyTheirSlots) {
    ASSERT_TRUE(Sxi::Initialize());
    static Cached* first = nullptr;
    static Cached* second = nullptr;
    static Cached* third = nullptr;
    Sxi::Library::Obtain(first, [] { return new Cached("first"); });
    Sxi::Library::Obtain(second, [] { return new Cached("second"); });
    Sxi::Library::Obtain(third, [] { return new Cached("third"); });
    // A filled slot returns the existing object without calling the factory, so "another" is never
    // made or deleted.
    Cached* again = Sxi::Library::Obtain(first, [] { return new Cached("another"); });
    EXPECT_EQ(again, first) << "made once";

    // An entry whose object is already gone is still called, with null; an entry without a slot is not.
    static void* emptied = nullptr;
    // -1 means "never called"; the cleanup sets it to 1 only when it receives null.
    static int calledWith = -1;
    // RegisterCleanup is called with the lock held.
    ASSERT_TRUE(Sxi::Library::Lock());
    ASSERT_TRUE(Sxi::Library::RegisterCleanup(&emptied, [](void* object) { calledWith = object == nullptr; }));
    ASSERT_TRUE(Sxi::Library::RegisterCleanup(nullptr, [](void*) { deleted.push_back("no slot"); }));
    EXPECT_TRUE(Sxi::Library::Unlock());

    Sxi::Uninitialize();
    EXPECT_EQ(calledWith, 1);
    // "no slot" is absent, so the entry without a slot never ran.
    EXPECT_EQ(deleted, (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(third, nullptr);
}

// While stopped, Obtain returns null, and Lock, Unlock and RegisterCleanup all return false, both
// before the first start and after a stop.
TEST_F(SxiLibrary, NothingIsMadeWhileTheLibraryIsStopped) {
    static Cached* object = nullptr;
    EXPECT_EQ(Sxi::Library::Obtain(object, [] { return new Cached("early"); }), nullptr);
    EXPECT_FALSE(Sxi::Library::Lock());
    EXPECT_FALSE(Sxi::Library::Unlock());
    static void* slot = nullptr;
    EXPECT_FALSE(Sxi::Library::RegisterCleanup(&slot, [](void*) {}));

    ASSERT_TRUE(Sxi::Initialize());
    Sxi::Uninitialize();
    EXPECT_FALSE(Sxi::Library::Lock());
    EXPECT_EQ(Sxi::Library::Obtain(object, [] { return new Cached("late"); }), nullptr);
    // Nothing was deleted, so no cleanup ran for anything asked for while stopped.
    EXPECT_TRUE(deleted.empty());
}

TEST_F(SxiLibrary, StoppingDetachesTheLogAndTheListeners) {
    // A manual clock keeps the log's time stamps fixed.
    machine->clock().UseManual();
    ASSERT_TRUE(Sxi::Initialize());
    Sxi::LogFile log = Sxi::LogFile::Create(platform::Scratch("Logs"), "Corvane", "Corvane Connect Setup", "setup", 2);
    ASSERT_FALSE(log.IsNull());
    // Every line is flushed at once, so the file read below already holds the traced line.
    Sxi::LogFile::SetFlushEveryLine();
    Sxi::Trace::SetLog(log);
    Listener listener;
    Sxi::Trace::AddCallback(&listener);
    Sxi::Trace(0, "before the stop");
    Sxi::Uninitialize();
    // Goes to neither the detached log nor the released listener.
    Sxi::Trace(0, "after the stop");

    std::string content = platform::ReadMachineFile(*machine, LibraryUtf8(log.Path())).value_or("");
    EXPECT_NE(content.find("before the stop"), std::string::npos);
    EXPECT_EQ(content.find("after the stop"), std::string::npos);
    EXPECT_EQ(listener.lines, std::vector<std::string>{"0 before the stop"});
    EXPECT_EQ(listener.released, 1);
}

TEST_F(SxiLibrary, AHolderOfTheLockLetsTheStopGoOn) {
    ASSERT_TRUE(Sxi::Initialize());
    std::atomic<int> step{0};
    // Starts true, so only a false return from Unlock can satisfy the expectation at the end.
    std::atomic<bool> unlocked{true};
    std::thread holder([&] {
        ASSERT_TRUE(Sxi::Library::Lock());
        step = 1;
        while (step != 2) std::this_thread::yield();
        unlocked = Sxi::Library::Unlock();
    });
    while (step != 1) std::this_thread::yield();
    std::thread stopper([] { Sxi::Uninitialize(); });  // waits for the lock after detaching the state
    while (Sxi::Library::IsInitialized()) std::this_thread::yield();
    step = 2;
    holder.join();
    stopper.join();
    EXPECT_FALSE(unlocked) << "the library was no longer initialised, yet the lock was left";
    EXPECT_FALSE(Sxi::Library::IsInitialized());
    // TearDown unbinds the manager afterwards.
    EXPECT_TRUE(Sxi::CallbackManager::IsInitialized()) << "stopped from another thread: the manager stays bound";
}

// The same version appears in each log's session header.
TEST(SxiLibraryVersion, IsFixed) { EXPECT_EQ(LibraryUtf8(Sxi::Version::Library().ToString()), "0.7.14212.1"); }

}  // namespace
