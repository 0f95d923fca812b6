#pragma once
// Lines of the application's log written by the engine: one line at a level (LogError 0,
// LogWarning 1, LogInfo 2, LogVerbose 3) from a format whose %1..%9 take the arguments (texts,
// C strings, numbers; see Sxi::LogFile::Write). A line written while no application runs goes
// nowhere. Any thread may write, also while the application sets its log or tears it down
// (ApplicationBase::CurrentLog).
#include <cstdint>

#include "setup/engine/ApplicationBase.h"

constexpr int32_t LogError = 0;
constexpr int32_t LogWarning = 1;
constexpr int32_t LogInfo = 2;
constexpr int32_t LogVerbose = 3;

template <class... Args>
void SetupLog(int32_t level, const char* format, const Args&... args) {
    ApplicationBase::CurrentLog().Write(level, format, args...);
}

// A line of 81 asterisks at the info level: user events and page changes stand between two.
void SetupLogStars();
