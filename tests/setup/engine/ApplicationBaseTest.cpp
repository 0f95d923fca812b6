#include "setup/engine/ApplicationBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/sim/Machine.h"
#include "quill/runtime/Log.h"
#include "setup/engine/SetupLog.h"
#include "tests/setup/engine/support/TestApplication.h"
#include "tests/support/Platform.h"
#include "tests/support/RealTime.h"
#include "sxi/core/Hash.h"
#include "sxi/core/HmacSha1.h"

namespace {

// An application that answers the platform's operations with nothing.
class BaseTestApplication : public ApplicationBase {
public:
    bool IsOsSupported() override { return true; }
    void LaunchOsUpdate() override {}
    int32_t GetStartupError() override { return 0; }
    Sxi::String GetLocalizedString(const Sxi::String&) override { return Sxi::String(); }
    void LaunchWebBrowser(const Sxi::String&) override {}
    void OpenPdf(const Sxi::String&, const Sxi::String&) override {}
    void RelaunchUpdate(const Sxi::String&) override {}
    void SetGlobalBoolProperty(const Sxi::String&, bool) override {}
    void SetGlobalNumberProperty(const Sxi::String&, int32_t) override {}
    void SetGlobalStringProperty(const Sxi::String&, const Sxi::String&) override {}
    int32_t RunUi() override { return 0; }
    void QuitUi() override {}
    void ActivateOtherInstance() override {}
};

TEST(ApplicationBase, TheFirstApplicationIsTheInstanceForItsLifetime) {
    sim::ScopedMachine machine;
    EXPECT_EQ(ApplicationBase::Instance(), nullptr);
    {
        BaseTestApplication application;
        EXPECT_EQ(ApplicationBase::Instance(), &application);
        EXPECT_TRUE(application.Log().IsNull()) << "no log until one is set";
        {
            BaseTestApplication second;
            EXPECT_EQ(ApplicationBase::Instance(), &application) << "a second object never takes over";
        }
        EXPECT_EQ(ApplicationBase::Instance(), &application);

        Sxi::LogFile log = Sxi::LogFile::Create(platform::Scratch("Logs"), "Corvane", "Connect Setup", "setup", 2);
        ASSERT_FALSE(log.IsNull());
        application.SetLog(log);
        EXPECT_EQ(ApplicationBase::Instance()->Log().Path(), log.Path()) << "the application shares the log";
    }
    EXPECT_EQ(ApplicationBase::Instance(), nullptr);
}

// An application whose logging steps the test takes itself.
class LoggingTestApplication : public BaseTestApplication {
public:
    using ApplicationBase::SetUpLogging;
    using ApplicationBase::TearDownLogging;
};

// Threads that write lines (the engine's own and the protocol library's) while the program sets
// its log, replaces it, tears logging down and ends, as a setup thread on its way out may: each
// line lands in the log set when it was written or goes nowhere, and no thread reads a log handle
// or an application another thread is replacing (ThreadSanitizer, which runs every test program,
// reports such a read; the sanitizer build meets the torn handle as a null or freed log).
TEST(ApplicationBase, LinesFromOtherThreadsMeetTheLogBeingReplacedAndTheApplicationEnding) {
    platform::ScopedMachine machine;
    constexpr int kWriters = 2;
    constexpr int kRounds = 6;         // an application each, whose logging is set up and torn down
    constexpr int kReplacements = 16;  // the log dropped and set again within a round
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};  // lines (of both kinds) the threads have finished
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w) {
        writers.emplace_back([&stop, &written, w] {
            for (int i = 0; !stop.load(); ++i) {
                // Mostly lines above the log's level: they read the log as every line does, without
                // the cost of the file.
                SetupLog(LogVerbose, "writer %1 detail %2", w, i);
                QUILL_Log(3, "member %d", i);
                if (i % 32 != 0) continue;
                SetupLog(LogInfo, "writer %1 line %2", w, i);
                QUILL_ClientLog(2, "request %d\n", i);
                ++written;
            }
        });
    }
    // Until a line begun after now has been written: more lines finished than there are threads.
    auto linesWritten = [&written] {
        const int before = written.load();
        return testsupport::WaitUntil([&] { return written.load() > before + kWriters; });
    };
    std::string missing;
    for (int round = 0; round < kRounds && missing.empty(); ++round) {
        LoggingTestApplication application;  // the instance: the last round's has ended
        application.SetUpLogging();
        Sxi::LogFile log = application.Log();
        for (int replacement = 0; replacement < kReplacements && missing.empty(); ++replacement) {
            if (!linesWritten()) missing = "the threads stopped writing";
            application.SetLog(Sxi::LogFile());
            application.SetLog(log);
        }
        if (!linesWritten()) missing = "the threads stopped writing";
        application.TearDownLogging();
        application.SetLog(log);
        log.Flush();
        bool engine = false, protocol = false;
        for (const std::string& line : setuptest::ReadLogLines(setuptest::Utf8(log.Path()))) {
            engine = engine || line.find("2 writer ") == 0;
            protocol = protocol || line.find("2 QUILL: request ") == 0;
        }
        if (missing.empty() && (!engine || !protocol)) missing = "no line of the threads in round " + std::to_string(round);
    }  // each round's application ends while the threads write on
    stop = true;
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(missing, "");
    EXPECT_EQ(ApplicationBase::Instance(), nullptr);
    EXPECT_EQ(QUILL_ClientLog_GetHook()->callback, nullptr);
}

TEST(ApplicationBase, TheResourcesAreTheProgramBundlesWithThePlatformsSeparator) {
    platform::ScopedMachine machine;
    BaseTestApplication application;
    const Sxi::ByteArray folder = application.GetResourcesFolder().ToUtf8(Sxi::EncodeFlag::NoTerminator);
    const std::string text(reinterpret_cast<const char*>(folder.Data()), static_cast<size_t>(folder.Size()));
#if SXI_PLATFORM_MAC
    // The Mac program is the bundle /Applications/Setup.app.
    EXPECT_EQ(text, "/Applications/Setup.app/Contents/Resources");
#else
    EXPECT_NE(text.find("\\Setup.app\\Contents\\Resources"), std::string::npos) << text;
#endif
}

std::string Hex(const uint8_t* bytes, size_t size) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < size; ++i) out += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return out;
}

std::string Mac(const std::string& data, const std::string& key) {
    uint8_t digest[20] = {};
    bool ok = HmacSha1(reinterpret_cast<const uint8_t*>(data.data()), static_cast<uint32_t>(data.size()),
                       reinterpret_cast<const uint8_t*>(key.data()), static_cast<uint32_t>(key.size()), digest);
    return ok ? Hex(digest, 20) : "failed";
}

TEST(ProtocolHmacSha1, Rfc2202VectorsAndTheLibraryForm) {
    BaseTestApplication application;
    EXPECT_EQ(Mac("Hi There", std::string(20, '\x0b')), "B617318655057264E28BC0B6FB378C8EF146BE00");
    EXPECT_EQ(Mac("what do ya want for nothing?", "Jefe"), "EFFCDF6AE5EB2FA2D27416D5F184DF9C259A7C79");
    EXPECT_EQ(Mac("Test Using Larger Than Block-Size Key - Hash Key First", std::string(80, '\xaa')),
              "AA4AE5E15272D00E95705637CE8A3B55ED402112");
    EXPECT_EQ(Mac("Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
                  std::string(80, '\xaa')),
              "E8E99D0F45237D786D6BBAA7965C7808BBFF1A91");

    std::mt19937 random(6);
    for (size_t keyLength : {0, 1, 64, 65, 300}) {
        std::string key(keyLength, '\0'), data(random() % 500, '\0');
        for (char& c : key) c = static_cast<char>(random());
        for (char& c : data) c = static_cast<char>(random());
        uint32_t words[5];
        Sxi::Crypto::HmacSha1(data.data(), data.size(), key.data(), key.size(), words);
        EXPECT_EQ(Mac(data, key), Hex(reinterpret_cast<const uint8_t*>(words), 20)) << "key of " << keyLength;
    }
}

TEST(ProtocolHmacSha1, WorksWithoutARunningApplication) {
    ASSERT_EQ(ApplicationBase::Instance(), nullptr);
    EXPECT_EQ(Mac("Hi There", std::string(20, '\x0b')), "B617318655057264E28BC0B6FB378C8EF146BE00");
}

}  // namespace
