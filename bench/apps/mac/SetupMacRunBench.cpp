// The processor time (user and system, of the program and everything it starts) of one whole run
// of the Mac program on its fresh-router scenario, and of the Windows program on its own as the
// reference. Target: the Mac run within 1.5 times the Windows run (scripts/bench-ratios pairs them).
// Each run is the program a person starts, with its scripted person, in a network namespace of its
// own (its routers serve on port 80); a run that does not end with 0 is reported as an error.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Runs the program and answers its processor time in seconds, or a negative value when it failed.
double ProcessorSecondsOfRun(const std::string& program, const std::string& scenarios, const std::string& name) {
    const std::string scenario = std::string(SXI_SOURCE_DIR) + "/" + scenarios + "/" + name;
    std::vector<std::string> words = {"unshare", "-rn", "bash", "-c", "ip link set lo up && exec \"$@\"", "--",
                                      program, "--scenario", scenario + ".json", "--user", scenario + ".user.json"};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void RunProgram(benchmark::State& state, const char* program, const char* scenarios, const char* name) {
    for (auto _ : state) {
        const double seconds = ProcessorSecondsOfRun(program, scenarios, name);
        if (seconds < 0) {
            state.SkipWithError("the run did not end with 0 (no network namespace here, or the run failed)");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_SetupMacFreshRouterRun(benchmark::State& state) {
    RunProgram(state, SETUP_MAC_PROGRAM, "apps/mac/scenarios", "fresh-router-107");
}
void BM_SetupWinFreshRouterRun(benchmark::State& state) {
    RunProgram(state, SETUP_WIN_PROGRAM, "apps/win/scenarios", "fresh-router");
}
// The iteration time is the run's processor time; one run is long enough.
BENCHMARK(BM_SetupMacFreshRouterRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetupWinFreshRouterRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
