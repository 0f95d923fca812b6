/*
 * Checks that CoCreateGuid, run on a scoped simulated machine, produces distinct random version-4
 * identifiers and rejects a null output. It also checks that failures armed in the machine's
 * failure table come back as the matching HRESULT.
 */
#include "host/win/guid.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/sim/Machine.h"

namespace {

TEST(WinGuid, NewIdentifiersAreRandomVersionFour) {
    sim::ScopedMachine machine;
    GUID first{}, second{};
    ASSERT_EQ(CoCreateGuid(&first), S_OK);
    ASSERT_EQ(CoCreateGuid(&second), S_OK);
    EXPECT_NE(std::memcmp(&first, &second, sizeof first), 0);
    for (const GUID& g : {first, second}) {
        // The top four bits of Data3 hold the version, so shifting right by 12 must leave exactly
        // 4.
        EXPECT_EQ(g.Data3 >> 12, 4) << "version 4";
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80) << "RFC 4122 variant";
    }
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(WinGuid, ArmedFailuresAnswerTheirHresult) {
    sim::ScopedMachine machine;
    GUID guid{};
    // The armed failure is used up by one call, which is why the third CoCreateGuid below succeeds
    // again.
    machine->failures().Fail("CoCreateGuid", static_cast<uint32_t>(E_OUTOFMEMORY), 1);
    EXPECT_EQ(CoCreateGuid(&guid), E_OUTOFMEMORY);
    EXPECT_EQ(guid.Data1, 0u) << "untouched";
    machine->failures().Fail("CoCreateGuid", ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(CoCreateGuid(&guid), E_ACCESSDENIED) << "a system code becomes its HRESULT";
    EXPECT_EQ(CoCreateGuid(&guid), S_OK);
}

}  // namespace
