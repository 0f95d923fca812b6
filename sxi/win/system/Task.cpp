// Sxi::Io::Task on Windows: CreateProcessW without a window, with both standard outputs captured
// through anonymous pipes.
#include "sxi/core/Task.h"

#include <string>
#include <thread>

#include "host/win/createprocess.h"
#include "host/win/files.h"
#include "host/win/handleinfo.h"
#include "host/win/pipes.h"
#include "host/win/processes.h"
#include "host/win/sync.h"
#include "sxi/core/StringBuilder.h"
#include "sxi/core/File.h"
#include "sxi/core/FileSystem.h"
#include "sxi/core/Path.h"
#include "sxi/core/System.h"
#include "sxi/core/SystemProcesses.h"
#include "sxi/win/system/TaskCommandLine.h"

namespace Sxi::Io {

String TaskCommandLine(const String& program, const Array<String>& arguments) {
    StringBuilder line;
    line.Append(u'"');
    line.Append(program);
    line.Append(u'"');
    for (const String& argument : arguments) {
        line.Append(u' ');
        const bool enclose = argument.IsEmpty() || argument.Contains(u' ') || argument.Contains(u'\t');
        if (enclose) line.Append(u'"');
        int32_t backslashes = 0;
        // By code point: a character outside the Basic Multilingual Plane is a surrogate pair, which
        // must reach the program whole (a String holds no lone surrogate: those are U+FFFD already).
        for (int32_t i = 0; i < argument.Length(); ++i) {
            const uint32_t c = argument.CodePointAt(i);
            if (c > 0xFFFF) ++i;
            if (c == u'\\') {
                ++backslashes;
                continue;
            }
            // Backslashes count double before a quote: each one written twice, then the quote escaped.
            const int32_t written = c == u'"' ? backslashes * 2 + 1 : backslashes;
            for (int32_t n = 0; n < written; ++n) line.Append(u'\\');
            line.Append(c);
            backslashes = 0;
        }
        for (int32_t n = 0; n < (enclose ? backslashes * 2 : backslashes); ++n) line.Append(u'\\');
        if (enclose) line.Append(u'"');
    }
    return line.ToString();
}

namespace {

// Reads a pipe to its end; the bytes 0x01..0x7F become characters, the others are dropped.
String ReadToEnd(HANDLE pipe) {
    std::u16string text;
    unsigned char buffer[4096];
    DWORD read = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &read, nullptr) && read > 0)
        for (DWORD i = 0; i < read; ++i)
            if (buffer[i] >= 0x01 && buffer[i] <= 0x7F) text.push_back(static_cast<char16_t>(buffer[i]));
    return String(text.c_str(), static_cast<int32_t>(text.size()));
}

void CloseIfOpen(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

}  // namespace

uint32_t Task::Run(bool capture) {
    RefCounted<Record> record = BeginRun();
    if (record.IsNull() || !File::Exists(record->program)) return 0;

    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    if (capture) {
        SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&outRead, &outWrite, &inheritable, 0) || !CreatePipe(&errRead, &errWrite, &inheritable, 0)) {
            for (HANDLE* handle : {&outRead, &outWrite, &errRead, &errWrite}) CloseIfOpen(*handle);
            return 0;
        }
        // Only the write ends go to the child: a read end it held would keep nothing from ending,
        // but it has no business there.
        SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (capture) {
        startup.hStdError = errWrite;
        startup.hStdOutput = outWrite;
        startup.hStdInput = INVALID_HANDLE_VALUE;
        startup.dwFlags = STARTF_USESTDHANDLES;
    }
    String line = TaskCommandLine(record->program, record->arguments);
    std::u16string writable(line.Units(), static_cast<size_t>(line.Length()));
    writable.push_back(u'\0');
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP,
                        nullptr, nullptr, &startup, &process)) {
        for (HANDLE* handle : {&outRead, &outWrite, &errRead, &errWrite}) CloseIfOpen(*handle);
        return 0;
    }
    record->processId = process.dwProcessId;
    {
        std::lock_guard lock(record->processLock);
        record->processInformation = &process;
    }
    record->running = true;

    if (capture) {
        // Only the child holds the write ends now, so the pipes end when it does.
        CloseIfOpen(outWrite);
        CloseIfOpen(errWrite);
        // Both pipes are drained at once: a child that fills one pipe while the other is being
        // read to its end would otherwise wait for us as we wait for it.
        String errorText;
        std::thread errorReader([&] { errorText = ReadToEnd(errRead); });
        String outputText = ReadToEnd(outRead);
        errorReader.join();
        record->standardOutput = outputText;
        record->standardError = errorText;
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 0;
        if (!GetExitCodeProcess(process.hProcess, &exitCode)) exitCode = 0;
        record->exitCode = static_cast<int32_t>(exitCode);
        CloseIfOpen(outRead);
        CloseIfOpen(errRead);
    }
    {
        std::lock_guard lock(record->processLock);
        record->processInformation = nullptr;
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    record->running = false;
    record->terminating = false;
    return record->processId;
}

void Task::Terminate() {
    RefCounted<Record> record = Current();
    std::lock_guard lock(record->processLock);
    auto* process = static_cast<PROCESS_INFORMATION*>(record->processInformation);
    if (!record->running || record->terminating || !process) return;
    record->terminating = true;
    TerminateProcess(process->hProcess, 0xFFFFFFFFu);
}

bool Task::Wait() {
    RefCounted<Record> record = Current();
    if (!record->running) return true;
    uint32_t processId = record->processId;
    if (System::ProcessPath(processId).ToLowerAscii() != record->program.ToLowerAscii()) return true;
    return System::WaitForProcessExit(processId, 0xFFFFFFFFu);
}

String Task::FindProgram(const String& shortcutName) {
    for (const String& folder : {FileSystem::CommonStartMenuFolder(), FileSystem::StartMenuFolder()}) {
        if (folder.IsEmpty()) continue;
        for (const String& link : FileSystem::ListDirectory(folder, String("*.lnk"), ListFlag::Files | ListFlag::Recursive)) {
            if (String::CompareIgnoreCase(Path::RemoveExtension(Path::FileName(link)), shortcutName) != 0) continue;
            String target = FileSystem::ResolveShortcut(link);
            if (!target.IsEmpty() && Path::Extension(target) == String("exe") && File::Exists(target)) return target;
        }
    }
    return {};
}

}  // namespace Sxi::Io
