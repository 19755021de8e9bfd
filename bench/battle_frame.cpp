// One frame of a full battle: four companions against five monsters, with the turn chain, flyers, skill
// animations and cut-ins running. Its ratio to a frame of 500 moving nodes is printed as a counter.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "BenchGame.h"
#include "battle/attackLayer.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"

namespace {

using namespace qoru;

constexpr int stageId = 4;

constexpr float frame = 1.0f / 60;

// Mean seconds of one frame of 500 nodes moving back and forth, as the engine's own benchmark builds it.
double frameOf500MovingNodes() {
    benchGame::newDirector();
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    benchGame::addMovingNodes(scene);
    director->mainLoop(frame);
    constexpr int frames = 3000;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i)
        director->mainLoop(frame);
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    director->reset();
    return spent.count() / frames;
}

// A fresh full battle on the stage, run until its first turns are under way; null when the stage cannot be
// fought.
attackLayer* freshBattle() {
    benchGame::newDirector();
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    Player* profile = GameManager::shareGameManager()->getPlayer();
    profile->newGameFile();
    for (const char* id : {"5", "7"})
        profile->newTeammateWithId(id);
    profile->player.teammatesList = {Value(2), Value(4), Value(5), Value(7)};
    Random::shared().seed(3);
    attackLayer* layer = attackLayer::creatWithStageId(stageId, 1, 1);
    if (!layer)
        return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    Director::getInstance()->runWithScene(scene);
    for (int i = 0; i < 150; ++i)
        Director::getInstance()->mainLoop(frame);
    return layer;
}

void BM_FrameOfAFullBattle(benchmark::State& state) {
    LogSink previous = setLogSink([](const std::string&) {});
    if (!benchGame::useSampleAssets(state, "qoru-bench-battle", "zh-cn/data/monster.plist")) {
        setLogSink(previous);
        return;
    }
    const double reference = frameOf500MovingNodes();
    const std::string noBattle = "stage " + std::to_string(stageId) + " of the packed sample set cannot be fought";
    attackLayer* layer = freshBattle();
    if (!layer)
        state.SkipWithError(noBattle.c_str());
    Director* director = Director::getInstance();
    std::chrono::duration<double> spent{0};
    int battlesEnded = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        director->mainLoop(frame);
        spent += std::chrono::steady_clock::now() - start;
        // A battle that has ended is replaced by a new one, so every frame measured is one of a fight.
        if (layer->isBattleOver()) {
            state.PauseTiming();
            ++battlesEnded;
            layer = freshBattle();
            state.ResumeTiming();
            if (!layer) {
                state.SkipWithError(noBattle.c_str());
                break;
            }
        }
    }
    if (!state.error_occurred()) {
        const double battleFrame = spent.count() / static_cast<double>(state.iterations());
        state.counters["ratioTo500NodeFrame"] = battleFrame / reference;
        state.counters["battlesEnded"] = battlesEnded;
        std::printf("a frame of the full battle: %.2f us, %.3f of a frame of 500 moving nodes (%.2f us)\n",
                    battleFrame * 1e6, battleFrame / reference, reference * 1e6);
    }
    director->reset();
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    setLogSink(previous);
}

} // namespace

BENCHMARK(BM_FrameOfAFullBattle)->Unit(benchmark::kMicrosecond);
