#pragma once
// Makes a test process safe to run beside any other: ctest starts a process per case and runs
// many at once, a test's Windows and Mac programs run side by side, and another checkout's tests
// may run on the same machine. The tests serve simulated routers on fixed loopback addresses and
// port 80 and write files into temporary folders, so each process gets
//  - a network of its own where the machine allows one: a new network namespace (inside a new
//    user namespace when the process has no privilege for it alone) with its loopback up;
//    elsewhere the process shares the machine's network and says so through the environment
//    (SXI_SHARED_NETWORK=1), where the simulated servers take free ports instead of the fixed
//    web ports (tools/routersim/lib/HttpListener.h);
//  - a temporary folder of its own (TEST_TMPDIR, GoogleTest's TempDir(), and TMPDIR), unless its
//    runner gave it one already.
// Called first thing in main, while the process has one thread (a user namespace takes no other).
#include <string>

namespace testsupport {

struct TestIsolation {
    bool ownNetwork = false;
    std::string sharedNetworkReason;  // why the network is shared, when it is
    std::string tempFolder;           // TEST_TMPDIR
    bool tempFolderMade = false;      // made here (and so removed here when the run passes)
    std::string systemTempFolder;     // TMPDIR before (empty: it was not set)
};

// SXI_SHARED_NETWORK=1 set beforehand asks for the shared network (as a machine without
// namespaces would have it), which is how that way is tested on a machine that has them.
TestIsolation IsolateTestProcess();

// At the end of the run: the temporary folder made here goes when the run passed, else it is named
// (it holds what the failing tests wrote). TMPDIR is the system's again, for what still runs as the
// process ends.
void EndTestIsolation(const TestIsolation& isolation, bool passed);

}  // namespace testsupport
