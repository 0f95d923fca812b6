/*
 * Writes a levelled, time-stamped UTF-8 log into numbered files named
 * component.product.company.<number>.log in one folder. Each write formats its line outside the
 * lock, then under LogLock puts the bytes and runs AfterLineLocked, which counts lines, flushes,
 * rolls over to a fresh file when the current one passes the line limit, and deletes the oldest
 * matching files beyond the file limit. Create makes the folder and the first file and writes the
 * session header; flushing on every line is one switch for the whole process.
 */
#include "sxi/core/LogFile.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "sxi/core/Array.h"
#include "sxi/core/TraceLockOrder.h"
#include "sxi/core/Version.h"
#include "sxi/core/DateTime.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/System.h"
#include "sxi/core/TimeZone.h"

namespace Sxi {

namespace {

// A limit of this value turns roll-over or purge off; SetLimits stores -1 as it.
constexpr uint32_t kUnlimited = 0xFFFFFFFFu;
constexpr int32_t kDefaultFlushThreshold = 50;
// Taken names passed over for a new log file before giving up: far more than a second's worth of
// sessions.
constexpr int kMostLogNameTries = 100;

// Shared by every log in the process; AfterLineLocked reads it without a lock.
std::atomic<bool> flushEveryLine{false};

const char* const kPrefixes[] = {"[Error]   : ", "[Warning] : ", "[Info]    : ", "[Verbose] : "};

// Levels below 0 get the Error prefix and above 3 the Verbose one.
const char* Prefix(int level) { return kPrefixes[std::clamp(level, 0, 3)]; }

// A file-name part: ASCII letters lower-cased, digits and '_' kept, anything else (a surrogate
// pair counting as one character) '_'.
String CleanFileNamePart(const String& text) {
    std::u16string out;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            out.push_back(static_cast<char16_t>(c + 32));
        else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')
            out.push_back(c);
        else {
            out.push_back(u'_');
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.Length() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
        }
    }
    return String(out.c_str(), static_cast<int32_t>(out.size()));
}

// A folder name: ASCII letters, digits, ' ', '.', '-' and '_' kept, anything else '_'.
String CleanFolderName(const String& text) {
    std::u16string out;
    for (int32_t i = 0; i < text.Length(); ++i) {
        char16_t c = text[i];
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u' ' ||
            c == u'.' || c == u'-' || c == u'_')
            out.push_back(c);
        else {
            out.push_back(u'_');
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.Length() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
        }
    }
    return String(out.c_str(), static_cast<int32_t>(out.size()));
}

// Whole seconds from 2001-01-01 00:00:00 UTC to now.
uint64_t LogNumber() {
    static const uint64_t startSeconds = DateTime::FromParts(DateTimeParts(2001, 1, 1)).TotalMilliseconds() / 1000;
    // The number grows by one a second, so two sessions started in the same second reach the same
    // name and CreateFreshLog counts past the first.
    return DateTime::Now().TotalMilliseconds() / 1000 - startSeconds;
}

String Numbered(const String& pattern, uint64_t number) {
    int32_t star = pattern.IndexOf(u'*', 0);
    std::string digits = std::to_string(number);
    // The first '*' gets the decimal number: "core.app.co.*.log" with 42 gives
    // "core.app.co.42.log".
    return pattern.Mid(0, star) + String(digits.c_str()) + pattern.Mid(star + 1);
}

// Whether something has the name: a file or a folder.
bool Taken(const String& path) { return File::Exists(path) || FileSystem::IsDirectory(path); }

// A file made new in the folder for a fresh log number, counted up past the names that are taken:
// only a file this open makes is written, never one (or a link to one) that someone put at the
// name after the look. Null when a name could not be made for another reason, or too many were
// taken; `path` is the file's.
File CreateFreshLog(const String& folder, const String& pattern, String& path) {
    uint64_t number = LogNumber();
    for (int tries = 0; tries < kMostLogNameTries; ++tries, ++number) {
        path = Path::Combine(folder, Numbered(pattern, number));
        // A taken name is passed over without an open, moving to the next number.
        if (Taken(path)) continue;
        File file(path, File::kWriteNew);
        // An open that failed while the name is still free failed for another reason, so the null
        // file is answered; when the name is taken now, someone made it after the look and the
        // next number is tried.
        if (!file.IsNull() || !Taken(path)) return file;
    }
    return File();
}

std::string Utf8(const String& text) {
    ByteArray bytes = text.ToUtf8(EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

// The message of a format and its arguments, by the rules in the header.
void AppendMessage(std::string& out, const char* format, const TraceArg* args, int32_t count) {
    if (!format) return;
    // Format bytes of 0x80 and above are dropped; "%%" gives '%'; "%1" to "%9" insert that
    // argument's bytes when it exists, any other placeholder and a lone trailing '%' give nothing.
    // "%1 of %3" with two arguments gives the first argument followed by " of ".
    for (const char* p = format; *p; ++p) {
        auto byte = static_cast<unsigned char>(*p);
        if (byte != '%') {
            if (byte < 0x80) out.push_back(static_cast<char>(byte));
            continue;
        }
        char next = p[1];
        if (next == 0) return;
        ++p;
        if (next == '%') {
            out.push_back('%');
        } else if (next >= '1' && next <= '9' && next - '0' <= count) {
            const ByteArray& bytes = args[next - '1'].Bytes();
            out.append(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
        }
    }
}

// Log-name order: by the file names' dot-separated parts, numeric parts by value.
bool LogNameBefore(const String& a, const String& b) {
    if (a == b) return false;
    auto partsOf = [](const String& path) {
        // Only the name after the last backslash is compared, so the folder does not matter.
        String name = path.Mid(path.IndexOf(u'\\', -1, true) + 1);
        std::vector<String> parts;  // empty parts kept
        for (int32_t start = 0;;) {
            int32_t dot = name.IndexOf(u'.', start);
            if (dot < 0) {
                parts.push_back(name.Mid(start));
                return parts;
            }
            parts.push_back(name.Mid(start, dot - start));
            start = dot + 1;
        }
    };
    auto number = [](const String& part, uint64_t& value) {
        value = 0;
        for (int32_t i = 0; i < part.Length(); ++i) {
            char16_t c = part[i];
            // An empty part passes as the number 0; a part too large for 64 bits is compared as
            // text.
            if (c < u'0' || c > u'9') return false;
            uint64_t digit = static_cast<uint64_t>(c - u'0');
            if (value > (UINT64_MAX - digit) / 10) return false;
            value = value * 10 + digit;
        }
        return true;
    };
    std::vector<String> left = partsOf(a), right = partsOf(b);
    for (size_t i = 0;; ++i) {
        // A name whose parts run out first sorts first, and equal lists are not before each other.
        if (i >= right.size()) return false;
        if (i >= left.size()) return true;
        uint64_t x = 0, y = 0;
        // Numeric parts by value put "x.9.log" before "x.10.log", where text order would put "10"
        // first.
        if (number(left[i], x) && number(right[i], y)) {
            if (x != y) return x < y;
            continue;
        }
        int order = String::Compare(left[i], right[i]);
        if (order != 0) return order < 0;
    }
}

}  // namespace

struct LogFile::Data {
    Data() = default;
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    // The threshold and the level are atomic because they are read and set without the lock;
    // unflushedLines counts lines since the last flush, fileLines the lines in the current file.
    std::atomic<int32_t> flushThreshold{kDefaultFlushThreshold};
    uint32_t unflushedLines = 0;
    uint32_t fileLines = 0;
    uint32_t lineLimit = kDefaultLineLimit;
    uint32_t fileLimit = kDefaultFileLimit;
    std::atomic<int32_t> level{0};
    String path;
    String pattern;
    File file;
    CriticalSection lock;
};

namespace {

// The log's lock, counted for the check of the lock order.
class LogLock {
public:
    explicit LogLock(CriticalSection& lock) : lock_(lock) {
        lock_.Enter();
        // The count rises only once the lock is entered and falls before it is left, so it counts
        // only locks actually held.
        ++TraceLockOrder::logLocksHeld;
    }
    ~LogLock() {
        --TraceLockOrder::logLocksHeld;
        lock_.Leave();
    }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

private:
    CriticalSection& lock_;
};

// The log's texts are written with CR LF; each line ends as the platform's lines do (LF on the Mac).
void Put(File& file, std::string_view bytes) {
    static const std::string_view lineEnd = File::LineEndText();
    // With CR LF as the platform's line end, or no CR LF in the text, the bytes go out unchanged;
    // otherwise each CR LF is replaced, so "a\r\nb" becomes "a\nb" on the Mac.
    if (lineEnd == "\r\n" || bytes.find("\r\n") == std::string_view::npos) {
        file.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
        return;
    }
    std::string text;
    text.reserve(bytes.size());
    for (size_t at = 0;;) {
        size_t end = bytes.find("\r\n", at);
        // When no CR LF is left, end is npos and substr takes the rest.
        text.append(bytes.substr(at, end - at));
        if (end == std::string_view::npos) break;
        text.append(lineEnd);
        at = end + 2;
    }
    file.Write(text.data(), static_cast<int32_t>(text.size()));
}

// A roll-over or purge text: placeholders, no time stamp, no prefix.
void PutText(File& file, const char* format, const TraceArg* arg = nullptr) {
    std::string text;
    // With an argument only %1 expands; without one, every numbered placeholder is dropped.
    AppendMessage(text, format, arg, arg ? 1 : 0);
    Put(file, text);
}

void FlushLocked(LogFile::Data& data);

void PurgeLocked(LogFile::Data& data) {
    String folder = Path::Directory(data.path);
    Array<String> found = FileSystem::ListDirectory(folder, data.pattern, ListFlag::Files);
    if (found.Count() <= data.fileLimit) return;
    // Sorted oldest number first, so deletion starts from the oldest files.
    found.Sort(LogNameBefore);
    PutText(data.file, "\r\nTotal logging file limit reached, need to purge old log files...\r\n");
    // For example 12 files with a limit of 10 leaves 2 to delete; a failed delete is not counted,
    // so the next file is tried.
    uint32_t toDelete = found.Count() - data.fileLimit;
    for (const String& old : found) {
        if (toDelete == 0) break;
        TraceArg name(old);
        // Reaching the current file stops the purge; only older files are removed.
        if (String::CompareIgnoreCase(old, data.path) == 0) {
            PutText(data.file, "Cannot purge our current log file.\r\n");
            break;
        }
        if (FileSystem::DeleteFile(old)) {
            PutText(data.file, "Purged an old log file: %1\r\n", &name);
            --toDelete;
        } else {
            PutText(data.file, "Failed to delete an old log file: %1\r\n", &name);
        }
    }
    if (toDelete > 0)
        PutText(data.file, "Could not purge enough logs to return to below total logging limit size.\r\n");
    PutText(data.file, "\r\n");
}

// After a line (counted) or at creation (not counted): flushing, roll-over and purge.
void AfterLineLocked(LogFile::Data& data, bool counted) {
    bool flush = flushEveryLine.load();
    if (counted) {
        ++data.unflushedLines;
        ++data.fileLines;
        // The comparison is signed, so a threshold of 0 or below flushes every line; the default
        // of 50 flushes on the 51st unflushed line.
        if (static_cast<int64_t>(data.unflushedLines) > data.flushThreshold.load()) flush = true;
    }
    bool rolledOver = false;
    // fileLines already counts the line just written, so a file holds lineLimit + 1 lines before
    // the roll-over notice.
    if (data.lineLimit != kUnlimited && data.fileLines > data.lineLimit) {
        PutText(data.file, "\r\nSingle log limit reached...");
        String newPath;
        File next = CreateFreshLog(Path::Directory(data.path), data.pattern, newPath);
        if (next.IsNull()) {
            PutText(data.file, "\r\n!!!!  Log could not be rolled over  !!!!\r\n");
        } else {
            TraceArg newName(newPath), oldName(data.path);
            PutText(data.file, "moving to %1\r\n", &newName);
            // The old file is flushed before the switch, so the pending count is reset and only
            // the every-line switch decides the flush of the new file.
            FlushLocked(data);
            flush = flushEveryLine.load();
            data.file = next;
            data.path = newPath;
            data.file.WriteBom(TextEncoding::Utf8);
            PutText(data.file, "... continuing log from %1\r\n\r\n", &oldName);
            rolledOver = true;
        }
        // Reset whether or not the roll-over worked, so a failed one is tried again only after
        // another lineLimit lines.
        data.fileLines = 1;
    }
    // fileLines is 0 only at creation, because every counted line raises it to at least 1; so the
    // purge runs at creation and after each roll-over.
    if ((rolledOver || data.fileLines == 0) && data.fileLimit != kUnlimited) PurgeLocked(data);
    if (flush) FlushLocked(data);
}

void FlushLocked(LogFile::Data& data) {
    data.file.Flush();
    data.unflushedLines = 0;
}

}  // namespace

LogFile::LogFile() = default;
LogFile::LogFile(const LogFile& other) = default;
LogFile& LogFile::operator=(const LogFile& other) = default;
LogFile::~LogFile() = default;

LogFile LogFile::Create(const String& folder, const String& company, const String& product,
                        const String& component, int level, int32_t lineLimit, int32_t fileLimit) {
    // Without all three names no file is made and the log is null.
    if (company.IsEmpty() || product.IsEmpty() || component.IsEmpty()) return LogFile();
    if (!FileSystem::CreateDirectoryPath(folder)) return LogFile();
    // "Core 2", "App" and "Co" give the pattern "core_2.app.co.*.log", which the purge also uses
    // to find this program's older files.
    String pattern = CleanFileNamePart(component) + "." + CleanFileNamePart(product) + "." +
                     CleanFileNamePart(company) + ".*.log";
    String path;
    File file = CreateFreshLog(folder, pattern, path);
    if (file.IsNull()) return LogFile();

    LogFile log;
    log.data_.MakeNew();
    Data& data = *log.data_;
    data.level = level;
    data.path = path;
    data.pattern = pattern;
    data.file = file;
    // The limits are set before the first AfterLineLocked, so the purge at creation already uses
    // the requested file limit.
    log.SetLimits(lineLimit, fileLimit);
    {
        LogLock lock(data.lock);
        data.file.WriteBom(TextEncoding::Utf8);
        // Not counted: fileLines stays 0, which makes AfterLineLocked purge.
        AfterLineLocked(data, false);
    }
    // The header lines are written at the log's own level, so they always pass the level check.
    log.Write(level, "New '%1:%2:%3' logging session started.", company, product, component);
    log.Write(level, "Operating system: %1.", System::OsName());
    log.Write(level, "Sxi version: %1.", Version::Library());
    Version application = Version::OfExecutable();
    if (!application.IsNull()) log.Write(level, "Application version: %1.", application);
    return log;
}

LogFile LogFile::CreateInLogsFolder(const String& company, const String& product, const String& component,
                                    int level, int32_t lineLimit, int32_t fileLimit) {
    if (company.IsEmpty() || product.IsEmpty() || component.IsEmpty()) return LogFile();
    String logs = FileSystem::LogsFolder();
    // Without either application-data folder the logs would land beside whatever is current.
    if (!Path::IsRooted(logs)) return LogFile();
    // The company and product become two nested folders under the logs folder.
    String folder = Path::Combine(Path::Combine(logs, CleanFolderName(company)), CleanFolderName(product));
    return Create(folder, company, product, component, level, lineLimit, fileLimit);
}

int LogFile::Level() const { return IsNull() ? 0 : data_->level.load(); }

void LogFile::SetLevel(int level) {
    // An unchanged level writes nothing; the notice is written at the new level so that it passes
    // the check.
    if (IsNull() || data_->level.load() == level) return;
    data_->level = level;
    Write(level, "Logging level changed.");
}

String LogFile::Path() const {
    if (IsNull()) return String();
    LogLock lock(data_->lock);
    return data_->path;
}

void LogFile::GetLimits(int32_t& lineLimit, int32_t& fileLimit) const {
    if (IsNull()) {
        lineLimit = fileLimit = 0;
        return;
    }
    LogLock lock(data_->lock);
    lineLimit = static_cast<int32_t>(data_->lineLimit);
    fileLimit = static_cast<int32_t>(data_->fileLimit);
}

void LogFile::SetLimits(int32_t lineLimit, int32_t fileLimit) {
    if (IsNull()) return;
    LogLock lock(data_->lock);
    // 0 selects the default; a negative number is cast, so -1 becomes kUnlimited, and GetLimits
    // casts it back to -1.
    data_->lineLimit = lineLimit == 0 ? kDefaultLineLimit : static_cast<uint32_t>(lineLimit);
    data_->fileLimit = fileLimit == 0 ? kDefaultFileLimit : static_cast<uint32_t>(fileLimit);
}

// -1 for a null log.
int32_t LogFile::FlushThreshold() const { return IsNull() ? -1 : data_->flushThreshold.load(); }

void LogFile::SetFlushThreshold(int32_t threshold) {
    if (!IsNull()) data_->flushThreshold = threshold;
}

void LogFile::Flush() {
    if (IsNull()) return;
    LogLock lock(data_->lock);
    FlushLocked(*data_);
}

void LogFile::SetFlushEveryLine() { flushEveryLine = true; }

void LogFile::ResetFlushEveryLineForTesting() { flushEveryLine = false; }

void LogFile::WriteLine(int level, const char* format, const TraceArg* args, int32_t count) const {
    // The level check and the formatting of the UTC time stamp and the message happen before the
    // lock is taken, so the lock covers only the write and the bookkeeping.
    if (IsNull() || level > data_->level.load()) return;
    std::string line = "[" + Utf8(DateTime::Now().ToString(DateTimeFlag::NoOffset, TimeZone::Utc())) + "]";
    line += Prefix(level);
    AppendMessage(line, format, args, count);
    line += "\r\n";
    LogLock lock(data_->lock);
    Put(data_->file, line);
    AfterLineLocked(*data_, true);
}

void LogFile::WriteRaw(int level, const char* text) const {
    if (IsNull() || level > data_->level.load()) return;
    // No time stamp or prefix; a null text writes an empty line, which is still counted.
    std::string line = text ? text : "";
    line += "\r\n";
    LogLock lock(data_->lock);
    Put(data_->file, line);
    AfterLineLocked(*data_, true);
}

}  // namespace Sxi
