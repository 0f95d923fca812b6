// The value side of Sxi::Io::Task, shared by both platforms: construction, copies and the results.
// Running, ending and waiting are each platform's own (sxi/win/system/Task.cpp).
#include "sxi/core/Task.h"

namespace Sxi::Io {

Task::Task() { record_.MakeNew(); }

Task::Task(const String& program, const Array<String>& arguments) {
    record_.MakeNew();
    record_->program = program;
    record_->arguments = Array<String>(arguments.Vector());
}

Task::Task(const Task& other) : record_(other.Current()) {}

Task& Task::operator=(const Task& other) {
    if (this != &other) {
        RefCounted<Record> shared = other.Current();
        std::lock_guard lock(handleLock_);
        record_ = shared;
    }
    return *this;
}

Task::~Task() = default;

RefCounted<Task::Record> Task::Current() const {
    std::lock_guard lock(handleLock_);
    return record_;
}

RefCounted<Task::Record> Task::BeginRun() {
    RefCounted<Record> old = Current();
    if (old->running || old->terminating || old->program.IsEmpty()) return {};
    RefCounted<Record> fresh;
    fresh.MakeNew();
    fresh->program = old->program;
    fresh->arguments = Array<String>(old->arguments.Vector());
    std::lock_guard lock(handleLock_);
    record_ = fresh;
    return fresh;
}

String Task::Program() const { return Current()->program; }
Array<String> Task::Arguments() const { return Current()->arguments; }
int32_t Task::ExitCode() const { return Current()->exitCode; }
String Task::StandardOutput() const { return Current()->standardOutput; }
String Task::StandardError() const { return Current()->standardError; }
uint32_t Task::ProcessId() const { return Current()->processId; }
// GCC 12 at -O2 warns that these loads write a byte into a region of size 0: it follows the path
// where the handle Current() answers holds no record, which cannot happen (every constructor makes
// one, and copies share one). A false alarm; the loads only read.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
bool Task::IsRunning() const { return Current()->running; }
bool Task::IsTerminating() const { return Current()->terminating; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace Sxi::Io
