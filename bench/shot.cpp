// A shot as the host's `shot` takes it: the running scene drawn over black into a picture of the window's
// size and written as PNG bytes, of the hub of a saved game and of a battle frame with a skill animation
// and its damage in flight.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGame.h"
#include "core/GameEntries.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Bitmap.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Director.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/engine/SceneRenderer.h"

namespace {

using namespace qoru;

constexpr float frame = 1.0f / 60;

// A saved game with companions 2 and 4 in the lineup, the title shown, then the screen of the entry opened
// and its seconds let pass; false, with the benchmark skipped, when the screen cannot be opened.
bool openScreen(benchmark::State& state, const std::string& entry, const std::vector<std::string>& arguments,
                float seconds) {
    if (!benchGame::useSampleAssets(state, "qoru-bench-shot", "zh-cn/data/monster.plist"))
        return false;
    benchGame::newDirector();
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    setDeviceTime(1798761600);
    Random::shared().seed(7);
    registerGameEntries();
    Player* profile = GameManager::shareGameManager()->getPlayer();
    profile->newGameFile();
    profile->player.teammatesList = {Value(2), Value(4), Value(0), Value(0)};
    profile->saveProfile();
    // The title loads the common sheets, as it does when the host starts on it.
    std::string error = EntryRegistry::shared().open("title", {});
    for (int i = 0; i < 30 && error.empty(); ++i)
        Director::getInstance()->mainLoop(frame);
    if (error.empty())
        error = EntryRegistry::shared().open(entry, arguments);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    for (int i = 0; i < static_cast<int>(seconds / frame); ++i)
        Director::getInstance()->mainLoop(frame);
    return true;
}

void shootRunningScene(benchmark::State& state) {
    Director* director = Director::getInstance();
    Size size = director->getWinSize();
    size_t bytes = 0;
    for (auto _ : state) {
        Canvas canvas(static_cast<int>(size.width), static_cast<int>(size.height), Color4B::BLACK);
        drawNodeTree(canvas, director->getRunningScene(), AffineTransform::IDENTITY);
        std::optional<std::string> png = canvas.png(false);
        bytes = png ? png->size() : 0;
        benchmark::DoNotOptimize(png);
    }
    state.counters["pngBytes"] = static_cast<double>(bytes);
    director->reset();
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    useRealDeviceTime();
}

void BM_ShotOfTheHub(benchmark::State& state) {
    LogSink previous = setLogSink([](const std::string&) {});
    if (openScreen(state, "hub", {}, 2))
        shootRunningScene(state);
    setLogSink(previous);
}

void BM_ShotOfABattleFrameWithEffects(benchmark::State& state) {
    LogSink previous = setLogSink([](const std::string&) {});
    if (openScreen(state, "fight", {"1", "1", "1"}, 2.9f))
        shootRunningScene(state);
    setLogSink(previous);
}

} // namespace

BENCHMARK(BM_ShotOfTheHub)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShotOfABattleFrameWithEffects)->Unit(benchmark::kMillisecond);
