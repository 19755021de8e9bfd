// A whole scripted road: the host program plays the new-game script from the title, as a child process on
// a fresh writable folder, the way the end-to-end runner starts it. Printed: the game seconds the road
// covers per wall second, and the host's peak resident memory during it.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const roadScript = "tests/e2e/new_game.txt";

struct RoadRun {
    double gameSeconds = 0;
    double wallSeconds = 0;
    // Kilobytes, as getrusage reports them on Linux.
    long peakResidentKilobytes = 0;
};

// The options of the script's "#host" lines, split at blanks, as the runner splits them.
std::vector<std::string> hostOptionsOf(const fs::path& script) {
    std::vector<std::string> options;
    std::ifstream in(script);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("#host ", 0) != 0)
            continue;
        std::istringstream words(line.substr(6));
        std::string word;
        while (words >> word)
            options.push_back(word);
    }
    return options;
}

// The game time the host reports on its last line, when it played the script to its end.
std::optional<double> playedGameSeconds(const fs::path& transcript) {
    std::ifstream in(transcript);
    std::string line;
    std::optional<double> played;
    const std::string marker = "-- played ";
    while (std::getline(in, line))
        if (line.rfind(marker, 0) == 0)
            played = std::strtod(line.c_str() + marker.size(), nullptr);
    return played;
}

// One play of the script; the error says why there is no measurement.
std::optional<RoadRun> playRoad(std::string& error) {
    fs::path source(QORU_SOURCE_DIR);
    fs::path script = source / roadScript;
    std::string pattern = (fs::temp_directory_path() / "qoru-bench-road-XXXXXX").string();
    std::vector<char> folderName(pattern.begin(), pattern.end());
    folderName.push_back('\0');
    if (!mkdtemp(folderName.data())) {
        error = "no temporary folder";
        return std::nullopt;
    }
    fs::path folder(folderName.data());
    fs::path data = folder / "data";
    fs::path transcript = folder / "transcript.txt";
    fs::create_directories(data);

    std::vector<std::string> arguments{QORU_HOST_PROGRAM, "--data", data.string()};
    for (const std::string& option : hostOptionsOf(script))
        arguments.push_back(option);
    fs::path save = script;
    save.replace_extension(".save.json");
    if (fs::exists(save)) {
        arguments.push_back("--save");
        arguments.push_back(save.string());
    }
    // The stand-in server's accounts, as a copy: the server writes to its file and the script's must not change.
    fs::path accounts = script;
    accounts.replace_extension(".server.json");
    if (fs::exists(accounts)) {
        fs::path copy = data / "server.json";
        std::error_code failed;
        fs::copy_file(accounts, copy, failed);
        if (failed) {
            error = "the server accounts " + accounts.string() + " cannot be copied";
            fs::remove_all(folder);
            return std::nullopt;
        }
        arguments.push_back("--set");
        arguments.push_back("server.data=" + copy.string());
    }
    arguments.push_back("--script");
    arguments.push_back(script.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        // The script's pictures land in the run's own folder, not in the folder the benchmark started in.
        int out = open(transcript.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0 || chdir(folder.c_str()) != 0)
            _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(out, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0) {
        error = "the host program cannot be started";
        fs::remove_all(folder);
        return std::nullopt;
    }
    int status = 0;
    rusage usage{};
    pid_t ended = wait4(child, &status, 0, &usage);
    std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    std::optional<double> played = playedGameSeconds(transcript);
    fs::remove_all(folder);
    if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !played) {
        error = std::string("the host did not play ") + roadScript + " to its end (exit " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return std::nullopt;
    }
    return RoadRun{*played, wall.count(), usage.ru_maxrss};
}

void BM_NewGameRoad(benchmark::State& state) {
    double gameSeconds = 0;
    double wallSeconds = 0;
    long peak = 0;
    for (auto _ : state) {
        std::string error;
        std::optional<RoadRun> run = playRoad(error);
        if (!run) {
            state.SkipWithError(error.c_str());
            return;
        }
        gameSeconds += run->gameSeconds;
        wallSeconds += run->wallSeconds;
        peak = std::max(peak, run->peakResidentKilobytes);
        state.SetIterationTime(run->wallSeconds);
    }
    const double rate = gameSeconds / wallSeconds;
    const double peakMegabytes = static_cast<double>(peak) / 1024;
    state.counters["gameSecondsPerWallSecond"] = rate;
    state.counters["gameSecondsOfTheRoad"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["peakResidentMB"] = peakMegabytes;
    std::printf("the new-game road: %.1f game seconds in %.2f wall seconds a play, %.1f game seconds per wall "
                "second; the host's peak resident memory %.1f MB\n",
                gameSeconds / static_cast<double>(state.iterations()),
                wallSeconds / static_cast<double>(state.iterations()), rate, peakMegabytes);
}

} // namespace

BENCHMARK(BM_NewGameRoad)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
