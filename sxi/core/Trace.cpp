#include "sxi/core/Trace.h"

#include <cassert>
#include <cstring>

#include "sxi/core/Array.h"
#include "sxi/core/CriticalSection.h"
#include "sxi/core/LogFile.h"
#include "sxi/core/TraceLockOrder.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/TimeZone.h"

namespace Sxi {

namespace TraceLockOrder {
thread_local int logLocksHeld = 0;
}

namespace {

struct TraceState {
    CriticalSection lock;
    LogFile log;
    Array<ITraceCallback*> listeners;
};

// Made on first use and never destroyed, so that a trace from a static destructor still finds it.
TraceState& TheTraceState() {
    static TraceState* state = new TraceState;
    return *state;
}

ByteArray Frozen(ByteArray bytes) {
    bytes.SetReadOnly();
    return bytes;
}

// Under the trace lock: the log (the message as the one argument, so it is written verbatim),
// then every listener in order.
void DispatchLocked(int level, const String& message) {
    TheTraceState().log.Write(level, "%1", TraceArg(message));
    for (ITraceCallback* listener : TheTraceState().listeners) listener->Trace(level, message);
}

void CheckLockOrder() {
    // A trace from under a log's lock would take the trace lock after the log lock: the reverse of
    // the order every trace call uses, and so a deadlock waiting to happen.
    assert(TraceLockOrder::logLocksHeld == 0 && "Sxi::Trace called while a log file's lock is held");
}

}  // namespace

// ---- TraceArg ----

TraceArg::TraceArg(const String& text) : bytes_(Frozen(text.ToUtf8(EncodeFlag::NoTerminator))) {}

TraceArg::TraceArg(const char* text)
    : bytes_(Frozen(text ? ByteArray(text, static_cast<int32_t>(std::strlen(text))) : ByteArray())) {}

TraceArg::TraceArg(int value) : TraceArg(String::Number(value)) {}

TraceArg::TraceArg(const ByteArray& bytes) : TraceArg(bytes.ToHex(' ')) {}

TraceArg::TraceArg(const Guid& guid) : TraceArg(guid.ToString(1)) {}

TraceArg::TraceArg(const Version& version) : TraceArg(version.ToString()) {}

TraceArg::TraceArg(const DateTime& time)
    : TraceArg(time.ToString(DateTimeFlag::NoOffset | DateTimeFlag::SpaceSeparator, TimeZone::Utc())) {}

String TraceArg::ToString() const {
    return String::FromUtf8(reinterpret_cast<const char*>(bytes_.Data()), bytes_.Size());
}

// ---- Trace ----

Trace::Trace(int level, const char* format) {
    CheckLockOrder();
    ScopedLock lock(TheTraceState().lock);
    DispatchLocked(level, String::FromAscii(format));
}

void Trace::Formatted(int level, const char* format, const TraceArg* args, int32_t count) {
    CheckLockOrder();
    ScopedLock lock(TheTraceState().lock);
    String texts[9];
    for (int32_t i = 0; i < count; ++i) texts[i] = args[i].ToString();
    DispatchLocked(level, String::Format(String::FromAscii(format), texts, count));
}

void Trace::SetLog(const LogFile& log) {
    ScopedLock lock(TheTraceState().lock);
    TheTraceState().log = log;
}

void Trace::AddCallback(ITraceCallback* callback) {
    if (!callback) return;
    ScopedLock lock(TheTraceState().lock);
    auto& listeners = TheTraceState().listeners;
    if (listeners.Find(callback) == listeners.End()) listeners.Append(callback);
}

void Trace::ReleaseCallbacks() {
    ScopedLock lock(TheTraceState().lock);
    auto& listeners = TheTraceState().listeners;
    while (!listeners.IsEmpty()) {
        ITraceCallback* first = listeners[0];
        first->Release();
        listeners.Erase(listeners.Begin());
    }
}

}  // namespace Sxi
