#pragma once
// The library's free tracing: a trace call takes a level (0 error, 1 warning, 2 info, 3 verbose),
// a format text with %1..%9 and up to nine arguments, and hands the message to the log registered
// with Sxi::Trace::SetLog (which filters by its level) and to every registered listener (which
// receives every level).
//
//   Sxi::Trace(0, "System::GetProcessState(%1) - GetExitCodeProcess failed! ::GetLastError() == %2",
//              processId, error);
//
// Sxi::Trace is a class so that the trace call and its helpers share one name: constructing a
// Trace is the trace call; SetLog, AddCallback and ReleaseCallbacks are its static members.
//
// Arguments travel as Sxi::TraceArg, the UTF-8 text of a value made once at the call site.
//
// Locks: one global trace lock serialises every trace call from formatting until the last
// listener returns; inside it the global log's own lock is taken (trace lock, then log lock).
// Listeners run on the tracing thread under the trace lock; they must not trace or change the
// listener list. Nothing that runs under a log's lock may call the free trace functions.
#include <cstdint>
#include <type_traits>

#include "sxi/core/ByteArray.h"
#include "sxi/core/Guid.h"
#include "sxi/core/String.h"
#include "sxi/core/Version.h"

namespace Sxi {

class DateTime;
class LogFile;

// The UTF-8 text of one trace argument, read-only once made (so it can be shared between threads).
class TraceArg {
public:
    // The UTF-8 encoding, without byte-order mark and terminating NUL.
    TraceArg(const String& text);  // NOLINT: implicit by design, as every constructor here
    // The bytes up to the first NUL, unchanged.
    TraceArg(const char* text);
    // Decimal text.
    TraceArg(int value);
    // Upper-case hexadecimal with one space between bytes.
    TraceArg(const ByteArray& bytes);
    // The 38-unit form with braces.
    TraceArg(const Guid& guid);
    // major.minor.build.revision.
    TraceArg(const Version& version);
    // Date, a space and the time with milliseconds, without offset (2012-05-01 10:30:15.042).
    TraceArg(const DateTime& time);

    const ByteArray& Bytes() const { return bytes_; }
    // The bytes decoded as UTF-8.
    String ToString() const;

private:
    ByteArray bytes_;
};

// A trace listener. Release is called once when the library drops the listener at shut-down; Trace
// for every free trace call, at every level.
class ITraceCallback {
public:
    virtual ~ITraceCallback() = default;
    virtual void Release() = 0;
    virtual void Trace(int level, const String& message) = 0;
};

class Trace {
public:
    // The message is the format as 7-bit text (bytes 0 and 0x80-0xFF become U+FFFD); a '%' in it
    // is kept as it stands.
    Trace(int level, const char* format);
    // The message is String::Format of the format with the arguments' texts.
    template <class... Args>
        requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 9 && (std::is_convertible_v<const Args&, TraceArg> && ...))
    Trace(int level, const char* format, const Args&... args) {
        const TraceArg list[] = {TraceArg(args)...};
        Formatted(level, format, list, static_cast<int32_t>(sizeof...(Args)));
    }
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // The log that free traces write to (each message verbatim, filtered by the log's level); a null
    // LogFile stops file output.
    static void SetLog(const LogFile& log);
    // Adds a listener (not owned) unless it is null or already registered.
    static void AddCallback(ITraceCallback* callback);
    // Calls Release on each listener in order and empties the list (library shut-down).
    static void ReleaseCallbacks();

private:
    static void Formatted(int level, const char* format, const TraceArg* args, int32_t count);
};

}  // namespace Sxi
