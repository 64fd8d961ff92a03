// What a user waits on when the standalone editor starts: from the program's start to its window shown (the
// staged program prints "Editor window open." once the plug-in is set up and its editor shows, here offscreen
// against the simulated instrument), and the peak resident memory of the whole run. Each is measured beside a
// bare Qt 6 program that shows one window of the same size, started in the same iteration, and reported as a
// ratio to it. The MIDI wire time is not the yardstick here: the start sends only the identity request and
// the synchronisation, which the editor runs after its window shows.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/paths/InstallPaths.h"

extern char** environ;

namespace standalone_bench
{

constexpr int kLimitSeconds = 180;

struct Run
{
    bool ok = false;
    double secondsToWindow = 0;
    double peakMegabytes = 0;
    std::string error;
};

// Starts the program with the environment given (added to the bench's own), reads its standard output until
// the line appears, then ends it with SIGTERM and collects its peak resident memory.
Run startToWindow(const std::string& program, const std::string& line,
                  const std::vector<std::string>& environment)
{
    Run run;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
    {
        run.error = "no pipe";
        return run;
    }
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        variables.emplace_back(*e);
    for (const std::string& variable : environment)
        variables.push_back(variable);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0)
    {
        close(out[0]);
        run.error = "cannot start " + program;
        return run;
    }
    std::string seen;
    char buffer[512];
    const auto limit = start + std::chrono::seconds(kLimitSeconds);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    while (seen.find(line) == std::string::npos && std::chrono::steady_clock::now() < limit)
    {
        const ssize_t got = read(out[0], buffer, sizeof buffer);
        if (got > 0)
            seen.append(buffer, std::size_t(got));
        else if (got == 0)
            break;
        else
            usleep(1000);
    }
    const auto shown = std::chrono::steady_clock::now();
    run.ok = seen.find(line) != std::string::npos;
    if (!run.ok)
        run.error = program + " did not say \"" + line + "\": " + seen;
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    // A program that does not end within the limit is killed: no child is left behind.
    const auto endLimit = std::chrono::steady_clock::now() + std::chrono::seconds(kLimitSeconds);
    while (wait4(pid, &status, WNOHANG, &usage) == 0)
    {
        if (std::chrono::steady_clock::now() > endLimit)
        {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            run.ok = false;
            run.error = program + " did not end on SIGTERM";
            break;
        }
        usleep(5000);
    }
    close(out[0]);
    run.secondsToWindow = std::chrono::duration<double>(shown - start).count();
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return run;
}

std::vector<std::string> commonEnvironment(const std::string& home)
{
    return {"QT_QPA_PLATFORM=offscreen", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
            "TARNLOW_ROOT=" + ::Platform::Paths::root()};
}

void StandaloneStartToWindow(benchmark::State& state)
{
    char folder[] = "/tmp/standalone-bench.XXXXXX";
    if (!mkdtemp(folder))
    {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string home = folder;
    std::vector<std::string> standaloneEnvironment = commonEnvironment(home);
    standaloneEnvironment.push_back("TARNLOW_SIMULATED_INSTRUMENT=A");
    standaloneEnvironment.push_back("TARNLOW_MIDI_DRIVER=loopback");
    double bareSeconds = 0, bareMegabytes = 0, seconds = 0, megabytes = 0;
    for (auto _ : state)
    {
        const Run bare = startToWindow(TARNLOW_BARE_WINDOW_PROGRAM, "Window shown.", commonEnvironment(home));
        const Run standalone = startToWindow(::Platform::Paths::standaloneProgram(), "Editor window open.",
                                             standaloneEnvironment);
        if (!bare.ok || !standalone.ok)
        {
            state.SkipWithError((bare.ok ? standalone.error : bare.error).c_str());
            break;
        }
        state.SetIterationTime(standalone.secondsToWindow);
        bareSeconds += bare.secondsToWindow;
        bareMegabytes += bare.peakMegabytes;
        seconds += standalone.secondsToWindow;
        megabytes += standalone.peakMegabytes;
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["bare_qt_ms"] = bareSeconds / n * 1000.0;
    state.counters["ratio_to_bare"] = bareSeconds > 0 ? seconds / bareSeconds : 0;
    state.counters["peak_rss_MB"] = megabytes / n;
    state.counters["bare_qt_peak_rss_MB"] = bareMegabytes / n;
    state.counters["rss_ratio_to_bare"] = bareMegabytes > 0 ? megabytes / bareMegabytes : 0;
}
BENCHMARK(StandaloneStartToWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace standalone_bench
