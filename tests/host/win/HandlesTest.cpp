/*
 * Checks that handles from the machine's handle table are distinct multiples of four and resolve
 * to the object inserted. It also checks that CloseHandle works once and then fails with
 * ERROR_INVALID_HANDLE.
 */
#include "host/win/handles.h"

#include <gtest/gtest.h>

#include "host/sim/Machine.h"

namespace {

// Deriving from KernelObject lets a Probe be stored with InsertHandle and read back typed through
// LookupHandleAs.
struct Probe : hostwin::KernelObject {
    int value = 42;
};

TEST(WinHandles, HandlesAreMultiplesOfFourAndCloseOnce) {
    sim::ScopedMachine machine;
    auto object = std::make_shared<Probe>();
    HANDLE first = hostwin::InsertHandle(object);
    HANDLE second = hostwin::InsertHandle(std::make_shared<Probe>());
    EXPECT_NE(first, second);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 4, 0u);
    EXPECT_EQ(hostwin::LookupHandleAs<Probe>(first)->value, 42);

    EXPECT_TRUE(CloseHandle(first));
    EXPECT_EQ(hostwin::LookupHandle(first), nullptr);
    EXPECT_EQ(object->value, 42) << "a holder keeps the object alive after the handle closes";
    // Clearing the last error first proves that the failed CloseHandle below set
    // ERROR_INVALID_HANDLE itself.
    SetLastError(0);
    EXPECT_FALSE(CloseHandle(first));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(CloseHandle(second));
}

}  // namespace
