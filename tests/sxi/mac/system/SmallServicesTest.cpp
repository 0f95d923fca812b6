// The Mac's random bytes, libraries, identifiers and semaphores where they differ from the
// shared tests: short reads, failing unloads, CFUUID bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/sim/MacLibraries.h"
#include "host/sim/MacRandom.h"
#include "sxi/core/DynLib.h"
#include "sxi/core/Guid.h"
#include "sxi/core/Random.h"
#include "sxi/core/Semaphore.h"
#include "sxi/core/Trace.h"
#include "sxi/mac/system/Conversions.h"
#include "tests/sxi/mac/system/MacMachine.h"
#include "tests/sxi/mac/system/MacTraces.h"

namespace {

using Sxi::String;

// Each test runs against the simulated Mac that mactest::MacMachine exposes as machine.
class MacSmallServices : public mactest::MacMachine {};

TEST_F(MacSmallServices, AShortReadOfTheDeviceIsAFailureAndLeavesNoBytes) {
    uint8_t buffer[16];
    std::memset(buffer, 0xAA, sizeof buffer);
    // The third argument arms a single short read, which the Fill below uses up; that is why it is
    // armed again before Bytes(16).
    machine->failures().Fail("urandom:short", 0, 1);
    EXPECT_FALSE(Sxi::Random::Fill(buffer, 16));
    // Even the bytes the short read delivered go from 0xAA to 0, so a caller never sees a partial
    // fill.
    for (uint8_t byte : buffer) EXPECT_EQ(byte, 0) << "the half that was read is wiped";
    machine->failures().Fail("urandom:short", 0, 1);
    EXPECT_TRUE(Sxi::Random::Bytes(16).IsNull());
    // The armed failure was consumed by the call above, so this request reads normally and answers
    // exactly the 7 bytes asked for.
    EXPECT_EQ(Sxi::Random::Bytes(7).Size(), 7);

    // Seeding the simulated device with the same value twice must give the same 16 bytes, so
    // Random::Bytes mixes nothing into the device's output.
    machine->State<sim::MacRandom>().Seed(7);
    Sxi::ByteArray first = Sxi::Random::Bytes(16);
    machine->State<sim::MacRandom>().Seed(7);
    EXPECT_EQ(Sxi::Random::Bytes(16), first) << "the device's bytes, nothing of our own";
}

TEST_F(MacSmallServices, LibrariesGoToTheLoaderAsUtf8AndAFailedUnloadIsTraced) {
    static int marker;
    // The unary plus turns the captureless lambda into a plain function pointer, which gives the
    // simulated loader a real address to hand back. marker is static, so the lambda needs no
    // capture.
    auto address = reinterpret_cast<sim::MacLibraries::Address>(+[] { ++marker; });
    // The path holds a two-byte UTF-8 letter, so the symbol added under this byte string is found
    // only if DynLib hands the loader the name as UTF-8.
    const std::string path = "/Library/Frameworks/Caf\xC3\xA9.framework/Caf\xC3\xA9";
    machine->State<sim::MacLibraries>().AddSymbol(path, "Run", address);
    mactest::TraceLines traces;
    {
        Sxi::DynLib library(String::FromUtf8(path.c_str()));
        ASSERT_TRUE(library.IsLoaded());
        EXPECT_EQ(library.GetSymbol("Run"), address);
        // The unload is made to fail just before library leaves its scope, so the destructor's
        // unload is the one that fails.
        machine->State<sim::MacLibraries>().FailUnload(path);
    }
    // Exactly one trace line, at level 0, names the path, and the simulator counts no load left
    // open.
    ASSERT_EQ(traces.lines.size(), 1u);
    EXPECT_EQ(traces.lines[0], "0 Failed to unload library: " + path);
    EXPECT_EQ(machine->State<sim::MacLibraries>().Loads(path), 0);
}

TEST_F(MacSmallServices, GuidsAreTheBytesOfNewUuids) {
    Sxi::Guid a = Sxi::Guid::Create(), b = Sxi::Guid::Create();
    ASSERT_FALSE(a.IsNull());
    EXPECT_NE(a, b);
    EXPECT_EQ(a.Bytes().Size(), 16);
    // The high nibble of byte 6 is the UUID version digit, 4 here. In the text form that digit
    // sits at index 14, right after "xxxxxxxx-xxxx-".
    EXPECT_EQ(a.Bytes().Data()[6] >> 4, 4) << "byte 6 keeps its place: the version digit";
    EXPECT_EQ(a.ToString().Mid(14, 1), String("4"));
    EXPECT_TRUE(Sxi::MacOsX::GuidFromCFUUID(nullptr).IsNull());
    // With the system's UUID creation failing once, Create answers a null Guid.
    machine->failures().Fail("CFUUIDCreate", 0, 1);
    EXPECT_TRUE(Sxi::Guid::Create().IsNull());
}

TEST_F(MacSmallServices, SemaphoresKeepTheirCountsInRange) {
    Sxi::Semaphore clamped(5, 0);  // maximum 1, initial 1
    ASSERT_FALSE(clamped.IsNull());
    // The clamped maximum of 1 is already reached, so a release succeeds only after a wait has
    // taken the count to 0.
    EXPECT_FALSE(clamped.Release()) << "already at its maximum";
    EXPECT_TRUE(clamped.Wait());
    EXPECT_TRUE(clamped.Release());

    // The initial count of -3 acts as 0: three releases fit under the maximum of 3, and a fourth
    // does not.
    Sxi::Semaphore counting(-3, 3);
    EXPECT_TRUE(counting.Release(3));
    EXPECT_FALSE(counting.Release(1));
    EXPECT_TRUE(counting.Wait(3));
    EXPECT_TRUE(counting.Wait(0));
    // When semaphore creation fails once, the semaphore built next is null.
    machine->failures().Fail("MPCreateSemaphore", static_cast<uint32_t>(-108), 1);
    EXPECT_TRUE(Sxi::Semaphore(0, 1).IsNull());
}

}  // namespace
