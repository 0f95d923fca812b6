// OutputDebugStringW of the Windows stand-in and the machine's record of what was written.
#include "host/win/debugoutput.h"

#include <mutex>

#include "host/sim/Machine.h"
#include "host/win/wide.h"

namespace hostwin {

namespace {

// Each machine has its own log, and every read or write of texts holds the mutex.
struct DebugOutputLog {
    std::mutex mutex;
    std::vector<std::u16string> texts;
};

// Fetches this log from the state kept by the current machine.
DebugOutputLog& DebugoutputLog() { return sim::Machine::Current().State<DebugOutputLog>(); }

}  // namespace

// Returns a copy taken under the lock, so callers read it without holding the mutex.
std::vector<std::u16string> DebugOutput() {
    DebugOutputLog& log = DebugoutputLog();
    std::lock_guard lock(log.mutex);
    return log.texts;
}

// Joins the texts with no separator between calls, then converts the result to UTF-8.
std::string DebugOutputText() {
    std::u16string all;
    for (const std::u16string& text : DebugOutput()) all += text;
    return ToUtf8(all);
}

void ClearDebugOutput() {
    DebugOutputLog& log = DebugoutputLog();
    std::lock_guard lock(log.mutex);
    log.texts.clear();
}

}  // namespace hostwin

// Each non-null call appends exactly one entry.
void OutputDebugStringW(LPCWSTR text) {
    if (!text) return;
    hostwin::DebugOutputLog& log = hostwin::DebugoutputLog();
    std::lock_guard lock(log.mutex);
    log.texts.emplace_back(text);
}
