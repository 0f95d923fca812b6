/*
 * Keeps a file of adapter settings that were switched off, one line per switch written as "<kind>
 * <adapter id>", so that they can be switched back on later, even at a later start. The file's
 * path is shared state behind one mutex, and an empty path turns recording and forgetting into
 * no-ops. RecordAdapterSwitch appends an entry and ForgetAdapterSwitch removes one.
 * RestoreRecordedAdapterSettings switches each "autosave" or "ppp" entry back on and rewrites the
 * file with only the entries it could not restore.
 */
#include "setup/router/AdapterRestoreRecord.h"

#include <mutex>
#include <string>
#include <vector>

#include "setup/engine/SetupLog.h"
#include "setup/router/CorvaneConnectWifiAdapter.h"
#include "setup/router/CorvaneConnectWiredAdapter.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"

namespace {

// An id is one line of text and no more: a record must not be made to hold an entry it was not given.
constexpr int32_t kMaxRecordBytes = 64 * 1024;  // far above any set of adapters

// A function-local static, so the mutex and the path exist on first use whatever the static
// initialisation order.
struct RestoreRecordState {
    std::mutex mutex;
    Sxi::String path;
};

RestoreRecordState& RestoreRecord() {
    static RestoreRecordState state;
    return state;
}

std::string RecordUtf8(const Sxi::String& text) {
    const Sxi::ByteArray bytes = text.ToUtf8(Sxi::EncodeFlag::NoTerminator);
    return std::string(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
}

std::vector<std::string> ReadRecordLines(const Sxi::String& path) {
    std::vector<std::string> lines;
    // An empty path, a missing file, or a file larger than kMaxRecordBytes all read as no entries.
    if (path.IsEmpty() || !Sxi::File::Exists(path)) return lines;
    const Sxi::ByteArray bytes = Sxi::File::ReadAll(path);
    if (bytes.Size() > kMaxRecordBytes) return lines;
    const std::string text(reinterpret_cast<const char*>(bytes.Data()), static_cast<size_t>(bytes.Size()));
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        // Empty lines are dropped, so "\n\nppp x\n" gives one line; a last line without a newline
        // is still kept.
        if (end > start) lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool WriteRecordLines(const Sxi::String& path, const std::vector<std::string>& lines) {
    // An empty list deletes the file instead of writing an empty one, and a file that is already
    // gone counts as success.
    if (lines.empty()) return !Sxi::File::Exists(path) || Sxi::FileSystem::DeleteFile(path);
    Sxi::FileSystem::CreateDirectoryPath(Sxi::Path::Directory(path));
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return Sxi::File::WriteAll(path, text.data(), static_cast<int32_t>(text.size()), /*flush=*/true);
}

std::string RecordEntry(const char* kind, const Sxi::String& adapterId) { return std::string(kind) + " " + RecordUtf8(adapterId); }

// Rejects an empty id and any CR or LF, which would split one entry into two lines when the file
// is read back.
bool IsOneLine(const Sxi::String& id) { return !id.IsEmpty() && id.IndexOf(u'\n', 0) < 0 && id.IndexOf(u'\r', 0) < 0; }

}  // namespace

void SetAdapterRestoreRecordFile(const Sxi::String& path) {
    std::lock_guard lock(RestoreRecord().mutex);
    RestoreRecord().path = path;
}

Sxi::String AdapterRestoreRecordFile() {
    std::lock_guard lock(RestoreRecord().mutex);
    return RestoreRecord().path;
}

bool RecordAdapterSwitch(const char* kind, const Sxi::String& adapterId) {
    std::lock_guard lock(RestoreRecord().mutex);
    const Sxi::String& path = RestoreRecord().path;
    if (path.IsEmpty()) return true;
    // With no path set, recording succeeds without writing anything; an id that is not one line is
    // refused with false.
    if (!IsOneLine(adapterId)) return false;
    // Reading, appending and rewriting all happen under the lock, so concurrent recordings do not
    // lose each other's lines.
    std::vector<std::string> lines = ReadRecordLines(path);
    lines.push_back(RecordEntry(kind, adapterId));
    if (WriteRecordLines(path, lines)) return true;
    SetupLog(LogError, "RecordAdapterSwitch: could not write %1", path);
    return false;
}

void ForgetAdapterSwitch(const char* kind, const Sxi::String& adapterId) {
    std::lock_guard lock(RestoreRecord().mutex);
    const Sxi::String& path = RestoreRecord().path;
    if (path.IsEmpty()) return;
    std::vector<std::string> lines = ReadRecordLines(path);
    const std::string entry = RecordEntry(kind, adapterId);
    for (auto line = lines.begin(); line != lines.end(); ++line) {
        // Only the first equal line is erased, so a duplicate entry stays; the file is rewritten
        // only when a line matched.
        if (*line != entry) continue;
        lines.erase(line);
        if (!WriteRecordLines(path, lines)) SetupLog(LogError, "ForgetAdapterSwitch: could not write %1", path);
        return;
    }
}

int RestoreRecordedAdapterSettings() {
    // The path is taken under the lock, but the file is read and the adapters are switched without
    // it; the lock is taken again only for the final rewrite.
    const Sxi::String path = AdapterRestoreRecordFile();
    if (path.IsEmpty()) return 0;
    int restored = 0;
    std::vector<std::string> kept;
    for (const std::string& line : ReadRecordLines(path)) {
        const size_t blank = line.find(' ');
        const std::string kind = blank == std::string::npos ? line : line.substr(0, blank);
        const Sxi::String id = blank == std::string::npos ? Sxi::String() : Sxi::String::FromUtf8(line.c_str() + blank + 1);
        // A line with no blank or with an unknown kind goes neither to restored nor to kept, so
        // the rewrite drops it from the file.
        if (id.IsEmpty() || (kind != "autosave" && kind != "ppp")) continue;  // nothing this program writes
        // An autosave entry turns a wireless adapter's autosave back on, and a ppp entry
        // re-enables a PPPoE adapter.
        const bool done = kind == "autosave"
                              ? CorvaneConnectWifiAdapter(Sxi::Networking::kAdapterWirelessIp, id).SetAutosave(true)
                              : CorvaneConnectWiredAdapter(Sxi::Networking::kAdapterPppoe, id).SetEnabled(true);
        SetupLog(done ? LogInfo : LogError, "RestoreRecordedAdapterSettings: %1 %2 %3", Sxi::String::FromUtf8(kind.c_str()),
                 id, Sxi::String(done ? "restored" : "not restored, kept for the next start"));
        if (done)
            ++restored;
        else
            kept.push_back(line);
    }
    std::lock_guard lock(RestoreRecord().mutex);
    // Example: of three lines, two are restored and one fails, leaving a file of that one line; if
    // all are restored, the empty list deletes the file.
    if (!WriteRecordLines(path, kept)) SetupLog(LogError, "RestoreRecordedAdapterSettings: could not write %1", path);
    return restored;
}
