#pragma once
// Process queries and the pumping wait of Sxi::System: queries about other processes by id or
// executable path, and a wait that keeps the calling thread's window messages flowing while it
// waits for a condition.
#include <cstdint>
#include <functional>

#include "sxi/core/String.h"

namespace Sxi {

// Results of WaitPumpingMessages.
namespace PumpingWait {
constexpr int Failed = 0;        // the timer or the wait failed, or the wait reported an abandoned handle
constexpr int Quit = 1;          // the quit message (WM_QUIT) arrived (and was posted again for the caller's own loop)
constexpr int TimedOut = 2;      // the time-out passed
constexpr int ConditionMet = 3;  // the condition became true
}  // namespace PumpingWait

namespace System {

// The id of a running process whose executable is this path (compared without regard to ASCII
// case); 0 when none is.
uint32_t FindProcessId(const String& executablePath);
// 0: not running (cannot be opened, or has ended); 1: running (still active, or its exit code
// could not be read, which is traced).
int GetProcessState(uint32_t processId);
// True when the process has ended (or cannot be opened) within the time; 0xFFFFFFFF
// milliseconds or more wait without limit.
bool WaitForProcessExit(uint32_t processId, uint64_t milliseconds);
// Waits, handling the calling thread's messages as they come, until the condition (asked after
// every wake-up, never before the first; may be empty) is true, WM_QUIT arrives, or the time-out
// (negative: none) has passed. The time-out is measured on the clock, so a steady stream of
// messages does not stretch it. One of the PumpingWait results. Runs on a thread that owns the
// windows whose messages it dispatches; their procedures run inside the wait.
int WaitPumpingMessages(const std::function<bool()>& condition, int64_t milliseconds);

}  // namespace System

}  // namespace Sxi
