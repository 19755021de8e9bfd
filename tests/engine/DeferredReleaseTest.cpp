/*
 * Checks that a call-back may remove its own ancestor and still use it until the frame ends. The
 * test puts a Watched pop-up on a scene, and each Path reaches a call-back inside it by another
 * way: a menu tap, a touch listener or a timed action. The call-back removes the pop-up and reads
 * it, and a flag set by the destructor tells first that it is still alive and, a frame later, that
 * it is gone.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

// A pop-up that says when it is freed.
class Watched : public Layer {
public:
    // The destructor writes through freed without a check, so the pointer must not be null and the
    // flag must outlive the layer. After autorelease the caller has to add the layer to a parent
    // before the pool is drained.
    static Watched* create(bool* freed) {
        auto* layer = new Watched();
        layer->freed_ = freed;
        layer->init();
        layer->autorelease();
        return layer;
    }
    ~Watched() override { *freed_ = true; }

private:
    bool* freed_ = nullptr;
};

// How a call-back inside the pop-up is reached; each one removes the pop-up, its own ancestor, and
// reads it afterwards, as a settlement or a quantity chooser closing itself does.
struct Path {
    const char* name;
    // Builds what it needs beneath popUp and drives the stage until closeAndRead has run. The test
    // fails if it returns without that.
    std::function<void(Stage&, Watched* popUp, const std::function<void()>& closeAndRead)> walk;
};

class CallBackRemovesItsAncestor : public testing::TestWithParam<Path> {};

} // namespace

TEST_P(CallBackRemovesItsAncestor, TheAncestorLivesUntilTheFrameEndsThenIsFreed) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    bool freed = false;
    Watched* popUp = Watched::create(&freed);
    scene->addChild(popUp);
    // This frame drains the pool's hold from creation, so from here on the scene alone keeps the
    // pop-up alive and removing it is what ends its life.
    stage.frames(1);

    bool ran = false;
    bool aliveAtFrameEnd = false;
    GetParam().walk(stage, popUp, [&] {
        popUp->removeFromParent();
        // Reads the removed ancestor: under the sanitizers a freed one fails the test here.
        EXPECT_EQ(popUp->getParent(), nullptr);
        EXPECT_FALSE(popUp->isRunning());
        ran = true;
        aliveAtFrameEnd = !freed;
    });
    ASSERT_TRUE(ran) << GetParam().name;
    EXPECT_TRUE(aliveAtFrameEnd);
    // The paths differ in how many frames they run after the removal, so freed is only checked
    // once this further frame has passed.
    stage.frames(1);
    EXPECT_TRUE(freed) << "freed at the end of the frame after its removal";
}

INSTANTIATE_TEST_SUITE_P(
    CallBacks, CallBackRemovesItsAncestor,
    testing::Values(Path{"MenuItem",
                         [](Stage& stage, Watched* popUp, const std::function<void()>& closeAndRead) {
                             MenuItem* item = MenuItem::create([closeAndRead](Ref*) { closeAndRead(); });
                             item->setContentSize(Size(100, 50));
                             popUp->addChild(Menu::create(item, nullptr));
                             stage.frames(1);
                             // The menu's position is left unset, so the tap relies on its default
                             // being the middle of the stage, with the 100 x 50 item around it.
                             stage.tap(Vec2(320, 480));
                         }},
                    Path{"TouchListener",
                         [](Stage& stage, Watched* popUp, const std::function<void()>& closeAndRead) {
                             auto* listener = EventListenerTouchOneByOne::create();
                             listener->setSwallowTouches(true);
                             // Returning true claims the touch; without that, onTouchEnded would
                             // not be called.
                             listener->onTouchBegan = [](Touch*, Event*) { return true; };
                             listener->onTouchEnded = [closeAndRead](Touch*, Event*) { closeAndRead(); };
                             Layer* mask = Layer::create();
                             popUp->addChild(mask);
                             // The listener hangs on mask, a child of the pop-up, so the removal
                             // takes away its node while the listener itself is still being
                             // called.
                             Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
                                 listener, mask);
                             stage.tap(Vec2(100, 100));
                         }},
                    Path{"ActionCall",
                         [](Stage& stage, Watched* popUp, const std::function<void()>& closeAndRead) {
                             Node* spark = Node::create();
                             popUp->addChild(spark);
                             // The delay of 0.1 seconds is about six frames, so the ten below are
                             // enough. The removal happens while the sequence that asked for it is
                             // still being stepped.
                             spark->runAction(
                                 Sequence::create(DelayTime::create(0.1f), CallFunc::create(closeAndRead), nullptr));
                             // The call runs inside one of these frames, and the end of that frame frees the pop-up.
                             for (int frame = 0; frame < 10; ++frame)
                                 stage.frames(1);
                         }}),
    [](const testing::TestParamInfo<Path>& info) { return std::string(info.param.name); });
