// Extracting an update-sized archive (about 20 MB: incompressible program data and compressible
// text, as a program update holds) with Sxi::Zip::Extract and with Info-ZIP's unzip, from and to
// the same disk. Compare the times per iteration.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "host/sim/Machine.h"
#include "sxi/core/Zip.h"

namespace {

namespace fs = std::filesystem;

// Builds, on the simulated machine's C drive, ten 2 MiB files of random bytes and eight 2 MiB word
// texts, then zips them with the system's zip into update.zip beside the source folder; ok stays
// false if zip fails.
struct Fixture {
    Fixture() {
        // DriveFolder gives the host folder that backs the simulated C drive.
        drive = *machine->disk().DriveFolder('C');
        fs::path source = drive / "source";
        std::mt19937 random(1);
        for (int i = 0; i < 10; ++i) {
            // 2 << 20 is 2 MiB of random bytes, which does not compress.
            std::string bytes(2 << 20, '\0');
            for (char& c : bytes) c = static_cast<char>(random());
            Write(source / "bin" / ("module" + std::to_string(i) + ".dll"), bytes);
        }
        const char* words[] = {"router ", "setup ", "wireless ", "network ", "Corvane ", "password\r\n", "<Grid>"};
        for (int i = 0; i < 8; ++i) {
            std::string text;
            while (text.size() < (2u << 20)) text += words[random() % 7];
            // The eight text files go into folders named 1033 to 1040.
            Write(source / "lcid" / std::to_string(1033 + i) / "Strings.sus", text);
        }
        // Text shuffled this way compresses about 3:1; the archive comes to roughly 20 MB.
        ok = std::system(("cd '" + source.string() + "' && zip -q -r ../update.zip . >/dev/null 2>&1").c_str()) == 0;
        // The size is read only when zip succeeded, since update.zip may not exist otherwise.
        archiveSize = ok ? fs::file_size(drive / "update.zip") : 0;
    }
    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    sim::ScopedMachine machine;
    fs::path drive;
    bool ok = false;
    uintmax_t archiveSize = 0;
};

Fixture& Shared() {
    // The fixture is made on first use and never deleted, so its machine and files last for every
    // benchmark in the process.
    static Fixture* fixture = new Fixture();
    return *fixture;
}

void ExtractSxi(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("Info-ZIP zip is not installed");
    for (auto _ : state) {
        // The previous output is removed with the timer paused, so each timed extraction writes
        // into an empty folder.
        state.PauseTiming();
        fs::remove_all(f.drive / "out");
        state.ResumeTiming();
        // Reaches the same archive and output folder through the simulated C drive.
        if (!Sxi::Zip::Extract("C:\\update.zip", "C:\\out")) return state.SkipWithError("extraction failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.archiveSize));
}

void ExtractUnzip(benchmark::State& state) {
    Fixture& f = Shared();
    if (!f.ok) return state.SkipWithError("Info-ZIP zip is not installed");
    // Uses host paths directly; -o overwrites without asking and -q keeps unzip quiet.
    std::string command = "unzip -o -q '" + (f.drive / "update.zip").string() + "' -d '" + (f.drive / "out").string() +
                          "' >/dev/null 2>&1";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(f.drive / "out");
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) return state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.archiveSize));
}

// Real time is used because unzip runs as a child process whose CPU time this process does not
// count.
BENCHMARK(ExtractSxi)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExtractUnzip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
