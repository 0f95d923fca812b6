#pragma once
// Waits, in real time, for something outside the simulated machine (the X server, the presenter's
// thread), pumping the calling thread's messages meanwhile; false only after
// testsupport::kRealTimeLimit (tests/support/RealTime.h).
#include <chrono>
#include <thread>

#include "host/win/user.input.h"
#include "tests/support/RealTime.h"

namespace testsupport {

template <class Done>
bool Await(Done done) {
    const auto until = std::chrono::steady_clock::now() + kRealTimeLimit;
    while (std::chrono::steady_clock::now() < until) {
        hostwin::PumpInput();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace testsupport
