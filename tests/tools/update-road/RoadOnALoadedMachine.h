#pragma once
// The road's real-time bounds as a test on a loaded machine needs them. Neither the headless
// host's hang bound nor the update query's five seconds is what these tests check, and on a loaded
// two-core machine with sanitizers the prepare step (the download, its checks and the unpacking,
// with a test's hook at each of its calls) can go longer than the host's 20 s without a word, and
// the query with its TLS handshake longer than five seconds: both wait as long as any real-time
// wait of a test does. A limit a test set itself (one it checks) stays as the test set it.
#include <chrono>

#include "setup/engine/SoftwareUpdate.h"
#include "tests/support/RealTime.h"
#include "tools/update-road/lib/UpdateRoad.h"

inline updateroad::RoadOptions RoadOnALoadedMachine(updateroad::RoadOptions options) {
    if (options.hangAfter == updateroad::RoadOptions().hangAfter) options.hangAfter = testsupport::kRealTimeLimit;
    if (options.limits.queryTimeoutSeconds == UpdateLimits().queryTimeoutSeconds)
        options.limits.queryTimeoutSeconds = static_cast<int32_t>(
            std::chrono::duration_cast<std::chrono::seconds>(testsupport::kRealTimeLimit).count());
    return options;
}
