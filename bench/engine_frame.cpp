/*
 * Times one 1/60 s step of the director's main loop over a scene filled by
 * benchGame::addMovingNodes, resetting the director before the view is made and again after the
 * loop.
 */
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Scene.h"

using namespace qoru;

// One frame of a scene of 500 nodes, each moving back and forth for ever.
static void BM_FrameOf500MovingNodes(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    GLView* view = GLView::create("qoru");
    view->setDesignResolutionSize(640, 960, ResolutionPolicy::FIXED_WIDTH);
    director->setOpenGLView(view);
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    benchGame::addMovingNodes(scene);
    // The first frame runs untimed, so any work done only once stays out of the mean.
    director->mainLoop(1.0f / 60);
    for (auto _ : state)
        director->mainLoop(1.0f / 60);
    director->reset();
}
BENCHMARK(BM_FrameOf500MovingNodes)->Unit(benchmark::kMicrosecond);
