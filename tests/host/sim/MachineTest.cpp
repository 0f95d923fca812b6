#include "host/sim/Machine.h"

#include <gtest/gtest.h>

namespace {

TEST(SimMachine, ScopedMachineIsCurrentAndRestoresThePrevious) {
    sim::Machine* outer = &sim::Machine::Current();
    std::filesystem::path root;
    {
        sim::ScopedMachine machine;
        EXPECT_EQ(&sim::Machine::Current(), &*machine);
        EXPECT_NE(&sim::Machine::Current(), outer);
        root = machine->root();
        EXPECT_TRUE(std::filesystem::is_directory(root));
    }
    EXPECT_EQ(&sim::Machine::Current(), outer);
    EXPECT_FALSE(std::filesystem::exists(root)) << "a test machine's root folder goes with it";
}

TEST(SimMachine, MachineOverAnExistingFolderKeepsIt) {
    sim::ScopedMachine scratch;
    auto folder = scratch->root() / "kept";
    std::filesystem::create_directory(folder);
    { sim::Machine machine(folder); }
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

struct Counter {
    int value = 0;
};

TEST(SimMachine, AreaStateIsPerMachineAndMadeOnce) {
    sim::ScopedMachine first;
    first->State<Counter>().value = 7;
    EXPECT_EQ(&first->State<Counter>(), &first->State<Counter>());
    sim::ScopedMachine second;
    EXPECT_EQ(second->State<Counter>().value, 0);
    EXPECT_EQ(first->State<Counter>().value, 7);
}

}  // namespace
