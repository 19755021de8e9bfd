// An hour of a bath at the hot spring, as the host program plays a script's "wait 3600" on the bath view:
// the first minute in frames of 1/60 s, the rest in frames of a second, the device clock moving with the
// frames. Printed: the wall seconds of the hour and of one frame of a second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "BenchGame.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyUserDefault.h"
#include "leisure/HotSpring.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"
#include "story/EventLayer.h"

namespace {

using namespace qoru;

constexpr float fineFrame = 1.0f / 60;
constexpr int fineFrames = 60 * 60;
constexpr int coarseFrames = 3600 - 60;

// The frame loop with the device clock moving along, as the host's fixed clock does.
class FrameClock {
public:
    void frame(float dt) {
        Director::getInstance()->mainLoop(dt);
        pending_ += dt;
        if (pending_ >= 1) {
            auto whole = static_cast<int64_t>(pending_);
            advanceDeviceTime(whole);
            pending_ -= static_cast<double>(whole);
        }
    }

private:
    double pending_ = 0;
};

bool eventShown(Node* node) {
    if (dynamic_cast<EventLayer*>(node))
        return true;
    for (Node* child : node->getChildren())
        if (eventShown(child))
            return true;
    return false;
}

// A saved game with 40 of 100 stamina and diamonds to spare at the hot spring, a one-hour bath just
// started and the companion's event tapped away; null when the spring cannot be opened.
HotSpring* freshBath(FrameClock& clock) {
    benchGame::newDirector();
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    setDeviceTime(1798761600);
    Random::shared().seed(7);
    GameManager* manager = GameManager::shareGameManager();
    Player* profile = manager->getPlayer();
    profile->newGameFile();
    profile->player.power = Value(40);
    profile->player.powerTimeLine = Value(static_cast<int>(deviceTime()));
    profile->forever.limitPower = Value(100);
    profile->forever.diamond = Value(20);
    manager->initNowPower();
    Scene* scene = HotSpring::createScene();
    Director::getInstance()->runWithScene(scene);
    for (int i = 0; i < 60; ++i)
        clock.frame(fineFrame);
    auto* spring = scene->getChildren().empty() ? nullptr : dynamic_cast<HotSpring*>(scene->getChildren().front());
    if (!spring)
        return nullptr;
    spring->startSpring(nullptr);
    // The player taps through the companion's event before letting the hour pass.
    GLView* view = Director::getInstance()->getOpenGLView();
    for (int taps = 0; taps < 20 && eventShown(scene); ++taps) {
        view->handleTouchesBegin({{0, view->convertToFrameSpace(Vec2(320, 188))}});
        view->handleTouchesEnd({{0, view->convertToFrameSpace(Vec2(320, 188))}});
        for (int i = 0; i < 60; ++i)
            clock.frame(fineFrame);
    }
    return spring->isBathRunning() ? spring : nullptr;
}

void BM_AnHourOfABath(benchmark::State& state) {
    LogSink previous = setLogSink([](const std::string&) {});
    if (!benchGame::useSampleAssets(state, "qoru-bench-spring", "zh-cn/data/hotSpringsLevel.plist")) {
        setLogSink(previous);
        return;
    }
    std::chrono::duration<double> hours{0};
    std::chrono::duration<double> coarse{0};
    for (auto _ : state) {
        state.PauseTiming();
        FrameClock clock;
        HotSpring* spring = freshBath(clock);
        state.ResumeTiming();
        if (!spring) {
            state.SkipWithError("the packed sample set's hot spring cannot start a bath");
            break;
        }
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < fineFrames; ++i)
            clock.frame(fineFrame);
        auto fineEnd = std::chrono::steady_clock::now();
        for (int i = 0; i < coarseFrames; ++i)
            clock.frame(1.0f);
        auto end = std::chrono::steady_clock::now();
        hours += end - start;
        coarse += end - fineEnd;
        if (spring->isBathRunning()) {
            state.SkipWithError("the bath did not end within its hour");
            break;
        }
    }
    if (!state.error_occurred()) {
        const double runs = static_cast<double>(state.iterations());
        state.counters["secondsAnHour"] = hours.count() / runs;
        state.counters["usPerSecondFrame"] = coarse.count() / runs / coarseFrames * 1e6;
        std::printf("an hour of a bath: %.3f s, a frame of a second %.1f us\n", hours.count() / runs,
                    coarse.count() / runs / coarseFrames * 1e6);
    }
    Director::getInstance()->reset();
    GameManager::purgeGameManager();
    VeyUserDefault::purgeShared();
    useRealDeviceTime();
    setLogSink(previous);
}

} // namespace

BENCHMARK(BM_AnHourOfABath)->Unit(benchmark::kMillisecond)->Iterations(3);
