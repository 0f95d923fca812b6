#pragma once
// Sxi::LogFile: the program's human-readable log. A UTF-8 file with a byte-order mark; each line
// is "[" UTC time stamp "]", a 12-character level prefix, the message and CR LF:
//   [2012-05-01T10:30:15.042][Info]    : Logging level changed.
// A line is written when its level (0 error, 1 warning, 2 info, 3 verbose) is at most the log's.
// The file rolls over to a new numbered file after its line limit (default 25000); at creation and
// at each roll-over the oldest files beyond the total file limit (default 10) are deleted. Files
// are named component.product.company.N.log (names cleaned), N the seconds since 2001-01-01 UTC.
//
// A handle to a shared block: copies write to the same log; the null LogFile writes nothing. Each
// log has its own re-entrant lock over its lines, flushes, roll-overs and purges; the program's
// own lines (Write) take only that lock, never the trace lock.
//
// Message format of Write: %1..%9 are the arguments' bytes (nothing for a missing one), %% is one
// '%', '%' followed by anything else drops both, a '%' at the end ends the message, and bytes
// 0x80 and above of the format are dropped; the arguments' own bytes are never scanned.
#include <cstdint>
#include <type_traits>

#include "sxi/core/CriticalSection.h"
#include "sxi/core/RefCounted.h"
#include "sxi/core/String.h"
#include "sxi/core/Trace.h"
#include "sxi/core/File.h"

namespace Sxi {

class LogFile {
public:
    static constexpr int32_t kDefaultLineLimit = 25000;
    static constexpr int32_t kDefaultFileLimit = 10;
    static constexpr int32_t kNoLimit = -1;

    // The null log.
    LogFile();
    LogFile(const LogFile& other);
    LogFile& operator=(const LogFile& other);
    ~LogFile();

    // A new log file in the folder (made when missing), its session header written; null for an
    // empty name part, a folder that cannot be made or a file that cannot be opened.
    static LogFile Create(const String& folder, const String& company, const String& product,
                          const String& component, int level, int32_t lineLimit = kDefaultLineLimit,
                          int32_t fileLimit = kDefaultFileLimit);
    // Create in "Logs\<company>\<product>" under the user's local application-data folder (or the
    // all-users one), the folder names cleaned.
    static LogFile CreateInLogsFolder(const String& company, const String& product, const String& component,
                                      int level, int32_t lineLimit = kDefaultLineLimit,
                                      int32_t fileLimit = kDefaultFileLimit);

    bool IsNull() const { return data_.IsNull(); }
    // The configured level; 0 when null.
    int Level() const;
    // A different level is stored and announced with "Logging level changed." at the new level.
    void SetLevel(int level);
    // The current file (it changes at each roll-over); empty when null.
    String Path() const;
    // kNoLimit (-1) for none; both 0 when null.
    void GetLimits(int32_t& lineLimit, int32_t& fileLimit) const;
    // 0 means the default; other values are kept as given.
    void SetLimits(int32_t lineLimit, int32_t fileLimit);
    // A flush is forced once more lines than this were written since the last one (50); -1 when null.
    int32_t FlushThreshold() const;
    void SetFlushThreshold(int32_t threshold);
    void Flush();
    // From now on every log of the process flushes after every line (the program cannot undo it).
    static void SetFlushEveryLine();
    // Tests only: the switch back off, so that one test's setting does not reach the next.
    static void ResetFlushEveryLineForTesting();

    void Write(int level, const char* format) const { WriteLine(level, format, nullptr, 0); }
    template <class... Args>
        requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 9 && (std::is_convertible_v<const Args&, TraceArg> && ...))
    void Write(int level, const char* format, const Args&... args) const {
        const TraceArg list[] = {TraceArg(args)...};
        WriteLine(level, format, list, static_cast<int32_t>(sizeof...(Args)));
    }
    // The text as it is, then CR LF: no time stamp, prefix or placeholders.
    void WriteRaw(int level, const char* text) const;

    // The shared block (inside of the log, defined with it).
    struct Data;

private:
    void WriteLine(int level, const char* format, const TraceArg* args, int32_t count) const;

    RefCounted<Data> data_;
};

}  // namespace Sxi
