// The cost of a log line: one formatting pass and one write. References: the same line formatted
// with snprintf and written with fwrite to a buffered C stream, or with one write call per line
// (as the log does through the system's file writes).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "sxi/core/LogFile.h"
#include "sxi/core/Trace.h"

namespace {

// Every log benchmark opens its log through this same Create call, so they all write under the
// same settings.
Sxi::LogFile OpenLog() {
    return Sxi::LogFile::Create("C:\\Bench\\Logs", "Corvane", "Corvane Connect Setup", "bench", 2, Sxi::LogFile::kNoLimit,
                                Sxi::LogFile::kNoLimit);
}

void BM_LogWrite(benchmark::State& state) {
    Sxi::LogFile log = OpenLog();
    // The adapter text is converted to Sxi::String once, outside the loop, while BM_TraceToLog
    // passes the literal on every call.
    Sxi::String adapter("{4D36E972-E325-11CE-BFC1-08002BE10318}");
    int i = 0;
    // The counter changes on every line, so no two writes format the same text.
    for (auto _ : state) log.Write(2, "Adapter %1 answered in %2 ms", adapter, ++i);
}
BENCHMARK(BM_LogWrite);

void BM_LogWriteFilteredOut(benchmark::State& state) {
    Sxi::LogFile log = OpenLog();
    int i = 0;
    // The same call shape at level 3 with one argument, timed against BM_LogWrite at level 2.
    for (auto _ : state) log.Write(3, "verbose %1", ++i);
}
BENCHMARK(BM_LogWriteFilteredOut);

void BM_TraceToLog(benchmark::State& state) {
    Sxi::LogFile log = OpenLog();
    // Trace writes to this log until it is set back to an empty LogFile below, so no trace reaches
    // this log once it has gone.
    Sxi::Trace::SetLog(log);
    int i = 0;
    for (auto _ : state) Sxi::Trace(2, "Adapter %1 answered in %2 ms", "{4D36E972-E325-11CE-BFC1-08002BE10318}", ++i);
    Sxi::Trace::SetLog(Sxi::LogFile());
}
BENCHMARK(BM_TraceToLog);

void BM_ReferenceFwrite(benchmark::State& state) {
    auto path = std::filesystem::temp_directory_path() / "corvane-log-bench.log";
    FILE* file = std::fopen(path.c_str(), "wb");
    char line[256];
    int i = 0;
    for (auto _ : state) {
        // The line stays well under 256 characters, so snprintf's return is the full length
        // written.
        int n = std::snprintf(line, sizeof line, "[%s][Info]    : Adapter %s answered in %d ms\r\n",
                              "2012-05-01T10:30:15.042", "{4D36E972-E325-11CE-BFC1-08002BE10318}", ++i);
        // fwrite leaves the line in stdio's buffer, so most iterations make no system call.
        std::fwrite(line, 1, static_cast<size_t>(n), file);
    }
    std::fclose(file);
    // The temporary file is removed after the run.
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReferenceFwrite);

void BM_ReferenceWriteCall(benchmark::State& state) {
    auto path = std::filesystem::temp_directory_path() / "corvane-log-bench-unbuffered.log";
    // Truncated on open and readable only by the owner.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char line[256];
    int i = 0;
    for (auto _ : state) {
        int n = std::snprintf(line, sizeof line, "[%s][Info]    : Adapter %s answered in %d ms\r\n",
                              "2012-05-01T10:30:15.042", "{4D36E972-E325-11CE-BFC1-08002BE10318}", ++i);
        // One write call per line, with no buffering between the line and the system.
        benchmark::DoNotOptimize(::write(fd, line, static_cast<size_t>(n)));
    }
    ::close(fd);
    std::filesystem::remove(path);
}
BENCHMARK(BM_ReferenceWriteCall);

}  // namespace
