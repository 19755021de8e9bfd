#include <benchmark/benchmark.h>

#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/GLView.h"
#include "platform/engine/Node.h"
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
    for (int i = 0; i < 500; ++i) {
        Node* node = Node::create();
        node->setPosition(static_cast<float>(i % 20) * 30, static_cast<float>(i / 20) * 30);
        scene->addChild(node);
        auto* move = MoveBy::create(0.5f + static_cast<float>(i % 7) * 0.1f, Vec2(20, 10));
        node->runAction(RepeatForever::create(Sequence::create(move, move->reverse(), nullptr)));
    }
    director->mainLoop(1.0f / 60);
    for (auto _ : state)
        director->mainLoop(1.0f / 60);
    director->reset();
}
BENCHMARK(BM_FrameOf500MovingNodes)->Unit(benchmark::kMicrosecond);
