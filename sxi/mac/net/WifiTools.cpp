#include "sxi/mac/net/WifiTools.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "sxi/core/DateTime.h"
#include "sxi/core/Task.h"
#include "sxi/core/Trace.h"

namespace Sxi::Networking::WifiTools {

String LoggedArguments(const Array<String>& arguments) {
    String text;
    const String password("--password=");
    for (const String& argument : arguments) {
        if (!text.IsEmpty()) text = text + String(" ");
        text = text + (argument.StartsWith(password) ? String("--password=(hidden)") : argument);
    }
    return text;
}

Result Run(const String& program, const Array<String>& arguments) {
    Result result;
    Io::Task task(program, arguments);
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false, killed = false;
    // The watch measures the machine's time but waits in real time, so that it never moves a
    // clock that advances with sleeps. Its start is taken here, before the tool runs: a watch
    // thread that starts late must not miss time the tool has already spent.
    const DateTime start = DateTime::Now();
    std::thread watch([&] {
        std::unique_lock lock(mutex);
        while (!finished) {
            if (DateTime::MillisecondsBetween(start, DateTime::Now()) >= kTimeLimitMs && task.IsRunning()) {
                killed = true;
                task.Terminate();
                break;
            }
            ended.wait_for(lock, std::chrono::milliseconds(5));
        }
    });
    const uint32_t pid = task.RunAndWait();
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    ended.notify_all();
    watch.join();
    if (killed) {
        Trace(0, "%1 %2 did not end within 60 seconds and was killed", program, LoggedArguments(arguments));
        return result;
    }
    result.ran = pid != 0;
    result.standardOutput = task.StandardOutput();
    result.standardError = task.StandardError();
    return result;
}

}  // namespace Sxi::Networking::WifiTools
