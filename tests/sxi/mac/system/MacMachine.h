#pragma once
// The machine of the Mac half's tests: a Mac (10.6.8 unless a test changes the release before the
// first question), its clock stopped and moved by every sleep, the cached system facts forgotten.
#include <gtest/gtest.h>

#include "host/sim/MacDisk.h"
#include "host/sim/MacIdentity.h"
#include "host/sim/MacProcesses.h"
#include "host/sim/Processes.h"
#include "sxi/core/System.h"
#include "tests/support/Platform.h"

namespace mactest {

class MacMachine : public ::testing::Test {
protected:
    MacMachine() {
        machine->clock().UseManual(true);
        machine->State<sim::MacProcesses>();
        Sxi::System::ResetCachedFacts();
    }
    ~MacMachine() override { Sxi::System::ResetCachedFacts(); }

    sim::MacDisk& disk() { return machine->State<sim::MacDisk>(); }
    sim::MacIdentity& identity() { return machine->State<sim::MacIdentity>(); }
    sim::MacProcesses& processes() { return machine->State<sim::MacProcesses>(); }
    uint32_t own() { return machine->State<sim::Processes>().OwnId(); }
    // Another process of the console user, or of a user given by id, in the user's groups.
    uint32_t StartProcess(uint32_t uid = 501, uint32_t gid = 20) {
        uint32_t pid = machine->State<sim::Processes>().Start("/usr/bin/true");
        sim::MacProcessFacts facts = processes().Facts(pid);
        facts.uid = facts.euid = uid;
        facts.gid = facts.egid = gid;
        const sim::MacUser* user = identity().UserById(uid);
        facts.groups = user ? identity().GroupsOf(*user) : std::vector<uint32_t>{gid};
        processes().SetFacts(pid, facts);
        return pid;
    }
    void EndProcess(uint32_t pid) { machine->State<sim::Processes>().End(pid, 0); }

    platform::ScopedMachine machine;
};

}  // namespace mactest
