#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Clock.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Ref.h"
#include "platform/base/Settings.h"
#include "platform/engine/Application.h"
#include "platform/engine/Director.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "platform/gameserver/GameServer.h"
#include "host/FrontEnd.h"
#include "host/GameStart.h"
#include "host/HostCommand.h"
#include "host/HostOptions.h"
#include "platform/java/JavaHost.h"

using namespace qoru;
using namespace qoru::host;

namespace {

constexpr int EXIT_SCRIPT_FAILED = 1;
constexpr int EXIT_BAD_USAGE = 2;

// A prepared save never lands on the player's own profile: without a folder named for it, it gets a new one.
std::string temporaryDataFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qoru-save-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return "";
    return name.data();
}

bool prepareFolders(const HostOptions& options) {
    std::string assets = options.assetFolder.empty() ? defaultAssetFolder() : options.assetFolder;
    if (std::string error = unpackedAssetsError(assets); !error.empty()) {
        std::fprintf(stderr, "qoru: %s\n", error.c_str());
        return false;
    }
    std::string data = options.dataFolder;
    if (data.empty() && !options.saveFile.empty()) {
        data = temporaryDataFolder();
        if (data.empty()) {
            std::fprintf(stderr, "qoru: no temporary writable folder can be made for the save\n");
            return false;
        }
        log("qoru: the prepared save plays in %s", data.c_str());
    }
    if (data.empty())
        data = defaultDataFolder();
    std::error_code error;
    std::filesystem::create_directories(data, error);
    if (error)
        log("qoru: writable folder %s cannot be made: %s", data.c_str(), error.message().c_str());
    FileUtils* files = FileUtils::getInstance();
    files->setAssetRoot(assets);
    files->setWritablePath(data);
    log("qoru: assets %s, writable folder %s", assets.c_str(), files->getWritablePath().c_str());

    Settings& settings = Settings::shared();
    for (const auto& [key, value] : options.settings)
        settings.override(key, value);
    std::string conf = assets + "/qoru.conf";
    if (!settings.load(conf))
        log("qoru: no settings file %s; using the built-in defaults and --set values", conf.c_str());
    return true;
}

// The fixed date, the zone and the prepared profile, all before the game reads any of them.
bool prepareStart(const HostOptions& options) {
    if (options.clock)
        setDeviceTime(*options.clock);
    if (!options.timeZone.empty() && !setTimeZoneByName(options.timeZone)) {
        std::fprintf(stderr, "qoru: %s is not a time zone of the system's zone data\n", options.timeZone.c_str());
        return false;
    }
    if (!options.saveFile.empty()) {
        std::string error = installPreparedSave(options.saveFile);
        if (!error.empty()) {
            std::fprintf(stderr, "qoru: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

// The log in a file of its own while the host runs, so that the terminal shows only the screens and the
// commands; standard error again once it ends.
class LogFile {
public:
    LogFile() = default;
    ~LogFile() {
        if (!file_)
            return;
        setLogSink(nullptr);
        std::fclose(file_);
    }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool open(const std::string& path) {
        file_ = std::fopen(path.c_str(), "w");
        if (!file_)
            return false;
        std::FILE* file = file_;
        // Every line reaches the file at once, so that a run that dies keeps its log.
        setLogSink([file](const std::string& line) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fflush(file);
        });
        return true;
    }

private:
    std::FILE* file_ = nullptr;
};

// The stand-in game server runs for as long as the host does, unless the settings name a server.
class GameServerRun {
public:
    GameServerRun() {
        Settings& settings = Settings::shared();
        std::string started = GameServer::startInBackground(settings);
        std::string api = settings.getString("server.api");
        if (!started.empty())
            log("qoru: stand-in game server on %s", started.c_str());
        else if (api.empty() || api == "auto")
            log("qoru: the stand-in game server could not start; the game plays offline");
        else
            log("qoru: game server %s", api.c_str());
    }
    ~GameServerRun() { GameServer::stopBackground(); }
    GameServerRun(const GameServerRun&) = delete;
    GameServerRun& operator=(const GameServerRun&) = delete;
};

void reportAudio() {
    SimpleAudioEngine::getInstance()->setObserver([](const SimpleAudioEngine::Call& call) {
        std::string line = "audio: " + call.name;
        if (!call.path.empty())
            line += " " + call.path;
        if (call.loop)
            line += " (loop)";
        log("%s", line.c_str());
    });
}

// Start hook, then the delegate's launch, as on the phone; false when the launch fails.
bool launch(const HostOptions& options) {
    // On the phone the Java side stands before the game starts: the title asks it for the device text.
    JavaHost::shared();
    Application* delegate = callGameStart();
    if (delegate)
        delegate->initGLContextAttrs();
    Director* director = Director::getInstance();
    GLView* view = GLView::create("qoru");
    view->setFrameSize(options.frameSize.width, options.frameSize.height);
    director->setOpenGLView(view);
    if (!delegate) {
        view->setDesignResolutionSize(options.frameSize.width, options.frameSize.height, ResolutionPolicy::SHOW_ALL);
        director->runWithScene(Scene::create());
        return true;
    }
    if (!delegate->applicationDidFinishLaunching()) {
        log("qoru: the game's launch failed");
        return false;
    }
    return true;
}

// Lines from a file descriptor, read as they come; the frame loop runs between them.
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}

    // A whole line when one is ready within the timeout (negative: wait for ever).
    std::optional<std::string> next(int timeoutMilliseconds) {
        while (true) {
            size_t newline = buffer_.find('\n');
            if (newline != std::string::npos) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                return line;
            }
            if (ended_) {
                if (buffer_.empty())
                    return std::nullopt;
                std::string line;
                line.swap(buffer_);
                return line;
            }
            pollfd ready{fd_, POLLIN, 0};
            int polled = poll(&ready, 1, timeoutMilliseconds);
            if (polled == 0)
                return std::nullopt;
            char chunk[4096];
            ssize_t got = read(fd_, chunk, sizeof chunk);
            if (got <= 0)
                ended_ = true;
            else
                buffer_.append(chunk, static_cast<size_t>(got));
        }
    }
    bool ended() const { return ended_ && buffer_.empty(); }

private:
    int fd_;
    std::string buffer_;
    bool ended_ = false;
};

// One command line; FAILED for a line that is not a command.
FrontEnd::Outcome play(FrontEnd& frontEnd, const std::string& line, bool echo) {
    std::string error;
    std::optional<HostCommand> command = parseHostCommand(line, error);
    if (!command) {
        frontEnd.print("error: " + error);
        return FrontEnd::Outcome::FAILED;
    }
    // Played lines are echoed so that the output reads as a transcript; a terminal echoes by itself.
    if (echo && command->kind != HostCommand::Kind::NOTHING)
        frontEnd.print("> " + transcriptLineOf(*command, line));
    return frontEnd.run(*command);
}

// A script file, or commands piped in: played as fast as the frames run. Any failure ends the run.
int playLines(FrontEnd& frontEnd, const std::function<std::optional<std::string>()>& nextLine) {
    frontEnd.printScreen();
    while (!frontEnd.ended()) {
        std::optional<std::string> line = nextLine();
        if (!line)
            break;
        FrontEnd::Outcome outcome = play(frontEnd, *line, true);
        if (outcome == FrontEnd::Outcome::FAILED)
            return EXIT_SCRIPT_FAILED;
        if (outcome == FrontEnd::Outcome::QUIT)
            break;
    }
    // Measurements of a whole road read the game time it covered from this line.
    const std::string played = formatted("-- played %.3f game seconds", frontEnd.gameSeconds());
    frontEnd.print(played);
    return 0;
}

// A person at the terminal: frames run in real time while the host waits for the next command.
int playInteractively(FrontEnd& frontEnd) {
    LineReader input(STDIN_FILENO);
    frontEnd.printScreen();
    frontEnd.print("(type help for the commands)");
    float interval = Director::getInstance()->getAnimationInterval();
    auto last = std::chrono::steady_clock::now();
    while (!frontEnd.ended()) {
        std::optional<std::string> line = input.next(static_cast<int>(interval * 1000));
        auto now = std::chrono::steady_clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        if (dt >= interval) {
            frontEnd.frame(std::min(dt, 0.25f));
            last = now;
        }
        if (line) {
            if (play(frontEnd, *line, false) == FrontEnd::Outcome::QUIT)
                break;
            last = std::chrono::steady_clock::now();
        } else if (input.ended()) {
            break;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::optional<HostOptions> options = parseHostOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options)
        return EXIT_BAD_USAGE;
    if (options->help) {
        std::fputs(hostUsage().c_str(), stdout);
        std::fputs(hostCommandHelp().c_str(), stdout);
        return 0;
    }
    LogFile logFile;
    if (!options->logFile.empty() && !logFile.open(options->logFile)) {
        std::fprintf(stderr, "qoru: the log file %s cannot be written\n", options->logFile.c_str());
        return EXIT_BAD_USAGE;
    }
    if (!prepareFolders(*options) || !prepareStart(*options))
        return EXIT_BAD_USAGE;
    // Before the launch: the game reads the server's addresses from the settings.
    GameServerRun server;
    reportAudio();
    if (!launch(*options))
        return EXIT_SCRIPT_FAILED;

    int status = 0;
    if (!options->scriptFile.empty()) {
        std::ifstream script(options->scriptFile);
        if (!script) {
            std::fprintf(stderr, "qoru: script %s cannot be read\n", options->scriptFile.c_str());
            return EXIT_BAD_USAGE;
        }
        FrontEnd frontEnd(stdout, true);
        status = playLines(frontEnd, [&]() -> std::optional<std::string> {
            std::string line;
            if (!std::getline(script, line))
                return std::nullopt;
            return line;
        });
    } else if (isatty(STDIN_FILENO)) {
        FrontEnd frontEnd(stdout, false);
        status = playInteractively(frontEnd);
    } else {
        FrontEnd frontEnd(stdout, true);
        LineReader input(STDIN_FILENO);
        status = playLines(frontEnd, [&] { return input.next(-1); });
    }
    if (JavaHost::shared().exitRequested())
        std::printf("-- the game asked to exit\n");
    SimpleAudioEngine::getInstance()->setObserver(nullptr);
    // A run can end on a command after which no frame ran, such as an entry whose screen could not be
    // made: what that command made and let go is freed here, as the next frame would have freed it.
    AutoreleasePool::drainSettled();
    return status;
}
