/*
 * Checks the ready-made actions by running them on a node and reading back its properties. A table
 * of one-second actions is sampled half-way and at the end, and a second table drives the easing
 * wrappers directly at progress 0 and 1. Between them, single tests count how often and in which
 * frame the steps of sequences and repeats run. Others remove the node from inside its own action
 * and compare the number of live objects. Time moves only when the Stage is advanced, in steps of
 * 1/60 s, so exact frame counts can be expected.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

// Gives each test a running scene with one plain node in it. The raw pointers rely on the scene
// staying on the stage for the length of the test.
class ActionsTest : public testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        stage.run(scene);
        node = Node::create();
        scene->addChild(node);
    }

    Stage stage;
    Scene* scene = nullptr;
    Node* node = nullptr;
};

// One action, its state half-way and at the end, read back from the node.
struct TimedCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    // Sets the node's starting state; null when the defaults will do.
    std::function<void(Node*)> prepare;
    // A factory and not a finished action: the table is built when tests are registered, before a
    // Stage exists, and the action is made inside the running test.
    std::function<Action*()> make;
    std::function<float(Node*)> read;
    // Compared with a tolerance of 0.51, whereas end is held to 0.001.
    float half;
    float end;
};

// The base fixture is already a testing::Test, so the parameter comes in through
// WithParamInterface and not TestWithParam.
class TimedActionTest : public ActionsTest, public testing::WithParamInterface<TimedCase> {};

TEST_P(TimedActionTest, ReachesHalfWayAndTheEndOnTime) {
    const TimedCase& c = GetParam();
    // Calling an empty std::function throws, so cases without a preparation are skipped here.
    if (c.prepare)
        c.prepare(node);
    node->runAction(c.make());
    stage.advance(0.5f);
    // The wide tolerance lets whole-number properties round either way: an opacity of 127.5 may
    // read 127 or 128. It also covers the rounded values in the easing cases.
    EXPECT_NEAR(c.read(node), c.half, 0.51f);
    stage.advance(0.5f);
    EXPECT_NEAR(c.read(node), c.end, 1e-3f);
    // This holds for the whole table because each action lasts one second of stage time, including
    // the two-second move run at double speed.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

float x(Node* n) { return n->getPositionX(); }
float y(Node* n) { return n->getPositionY(); }

// Relative actions start from the prepared state: MoveBy from 10 passes 60 and ends at 110, and
// ScaleBy 2 from scale 2 passes 3 and ends at 4. RotateTo from 350 to 10 turns 20 degrees forward,
// so it ends at 370 and not at 10. The tints start from white, so red goes from 255 through 155 to
// 55. The short move in Spawn is done after a quarter second, yet the whole runs until its delay
// ends.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TimedActionTest,
    testing::Values(
        TimedCase{"MoveTo", nullptr, [] { return MoveTo::create(1, Vec2(100, 0)); }, x, 50, 100},
        TimedCase{"MoveBy", [](Node* n) { n->setPosition(10, 0); }, [] { return MoveBy::create(1, Vec2(100, 0)); }, x,
                  60, 110},
        TimedCase{"MoveByReverse", nullptr, [] { return MoveBy::create(1, Vec2(100, 0))->reverse(); }, x, -50, -100},
        TimedCase{"ScaleTo", nullptr, [] { return ScaleTo::create(1, 3); }, [](Node* n) { return n->getScaleY(); }, 2,
                  3},
        TimedCase{"ScaleBy", [](Node* n) { n->setScale(2); }, [] { return ScaleBy::create(1, 2); },
                  [](Node* n) { return n->getScaleX(); }, 3, 4},
        TimedCase{"RotateToTakesTheShortWay", [](Node* n) { n->setRotation(350); },
                  [] { return RotateTo::create(1, 10); }, [](Node* n) { return n->getRotation(); }, 360, 370},
        TimedCase{"RotateBy", nullptr, [] { return RotateBy::create(1, 720); },
                  [](Node* n) { return n->getRotation(); }, 360, 720},
        TimedCase{"SkewBy", nullptr, [] { return SkewBy::create(1, 20, 0); }, [](Node* n) { return n->getSkewX(); }, 10,
                  20},
        TimedCase{"FadeOut", nullptr, [] { return FadeOut::create(1); },
                  [](Node* n) { return static_cast<float>(n->getOpacity()); }, 127.5f, 0},
        TimedCase{"FadeInFromZero", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(1); },
                  [](Node* n) { return static_cast<float>(n->getOpacity()); }, 127.5f, 255},
        TimedCase{"TintTo", nullptr, [] { return TintTo::create(1, 55, 0, 0); },
                  [](Node* n) { return static_cast<float>(n->getColor().r); }, 155, 55},
        TimedCase{"TintBy", nullptr, [] { return TintBy::create(1, -100, 0, 0); },
                  [](Node* n) { return static_cast<float>(n->getColor().r); }, 205, 155},
        TimedCase{"BezierToEndsAtItsPoint", nullptr,
                  [] {
                      // The end point comes first, then the two control points. Half-way the
                      // weights are 1/8, 3/8, 3/8 and 1/8, so x is 0 + 18.75 + 56.25 + 25 = 100.
                      return BezierTo::create(1, BezierConfig{Vec2(200, 0), Vec2(50, 300), Vec2(150, 300)});
                  },
                  x, 100, 200},
        TimedCase{"JumpByLandsOnTheGround", nullptr, [] { return JumpBy::create(1, Vec2(0, 0), 80, 1); }, y, 80, 0},
        TimedCase{"SpawnLastsAsLongAsItsLongest", nullptr,
                  [] { return Spawn::create(MoveBy::create(0.25f, Vec2(100, 0)), DelayTime::create(1), nullptr); }, x,
                  100, 100},
        TimedCase{"SpeedDoublesThePace", nullptr, [] { return Speed::create(MoveBy::create(2, Vec2(100, 0)), 2); }, x,
                  50, 100},
        TimedCase{"EaseBackOutEndsOnTarget", nullptr,
                  [] {
                      // This curve overshoots and comes back: half-way it is already at about
                      // 108.8, which the tolerance accepts as 109.
                      return EaseBackOut::create(MoveTo::create(1, {100, 0}));
                  },
                  x, 109, 100},
        TimedCase{"EaseExponentialInEndsOnTarget", nullptr,
                  [] {
                      // The curve is still low half-way: 2 to the power of -5 is about 0.031, or
                      // 3.1 of 100.
                      return EaseExponentialIn::create(MoveTo::create(1, {100, 0}));
                  },
                  x, 3.1f, 100}),
    [](const testing::TestParamInfo<TimedCase>& info) { return std::string(info.param.name); });

TEST_F(ActionsTest, CallFuncAtTheEndOfASequenceRunsOnceInTheFrameTheTimeIsReached) {
    int calls = 0;
    node->runAction(Sequence::create(DelayTime::create(2), CallFunc::create([&] { ++calls; }), nullptr));
    // Two seconds are 120 frames, so at 119 the call must still be pending. A rounding error in
    // the summed frame times would show here as a call one frame early or late.
    stage.frames(119);
    EXPECT_EQ(calls, 0);
    stage.frames(1);
    EXPECT_EQ(calls, 1);
    stage.advance(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, ActionRunFromATimerCountsFromThatMoment) {
    int calls = 0;
    // The timer fires in frame 60 and the delay needs 60 more, giving frame 120. If the frame that
    // starts the action also counted towards its delay, the call would come in frame 119.
    node->scheduleOnce(
        [&](float) {
            node->runAction(Sequence::create(DelayTime::create(1), CallFunc::create([&] { ++calls; }), nullptr));
        },
        1, "later");
    stage.frames(119);
    EXPECT_EQ(calls, 0) << "one frame early";
    stage.frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionsTest, SequenceOfInstantsRunsEachExactlyOnceInOneFrame) {
    std::string order;
    // Nothing here takes time, so the whole chain has to finish in one step and in order. The last
    // call sees the node already hidden and adds "h", and the zero delay before it must not cost a
    // frame.
    node->runAction(Sequence::create({CallFunc::create([&] { order += "a"; }), Hide::create(),
                                      CallFunc::create([&] { order += "b"; }), DelayTime::create(0),
                                      CallFuncN::create([&](Node* n) { order += n->isVisible() ? "v" : "h"; })}));
    stage.frames(1);
    EXPECT_EQ(order, "abh");
    // More frames must not run a finished instant again.
    stage.frames(5);
    EXPECT_EQ(order, "abh");
}

TEST_F(ActionsTest, RepeatedCountUpCallsOncePerRound) {
    int count = 0;
    // The call sits at the start of a round of 0.1 s, or 6 frames, so the first one comes in the
    // very first frame.
    node->runAction(Repeat::create(
        Sequence::create(CallFunc::create([&] { ++count; }), DelayTime::create(1.0f / 10), nullptr), 10));
    stage.frames(1);
    EXPECT_EQ(count, 1);
    // After 31 frames, rounds have begun at 0, 6, 12, 18, 24 and 30 frames, which makes 6 calls.
    stage.advance(0.5f);
    EXPECT_EQ(count, 6);
    // The ten rounds are over after one second, so the time beyond that adds no call.
    stage.advance(2);
    EXPECT_EQ(count, 10);
}

TEST_F(ActionsTest, RepeatForeverOfAMoveAndItsReverseComesBackWithoutDrift) {
    // One round is half a second out by 40 and half a second back, so x peaks at 40 and returns to
    // 0.
    auto* move = MoveBy::create(0.5f, Vec2(40, 0));
    node->runAction(RepeatForever::create(Sequence::create(move, move->reverse(), nullptr)));
    stage.advance(0.5f);
    EXPECT_NEAR(node->getPositionX(), 40, 1e-3);
    // This completes 60 seconds, or 60 full rounds. A small remainder lost or kept at each turn
    // would add up over them and exceed the tolerance.
    stage.advance(59.5f);
    EXPECT_NEAR(node->getPositionX(), 0, 1e-2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// A round without duration never uses up the frame's time, so the repeat has to stop after one
// round per frame instead of looping on within a single step.
TEST_F(ActionsTest, RepeatForeverOfAnInstantRunsOncePerFrame) {
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&] { ++calls; }), nullptr)));
    stage.frames(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionsTest, BlinkGivesTheVisibilityBack) {
    std::vector<bool> seen;
    node->runAction(Blink::create(1, 3));
    for (int i = 0; i < 60; ++i) {
        stage.frames(1);
        seen.push_back(node->isVisible());
    }
    EXPECT_TRUE(node->isVisible());
    // Ending visible proves little alone, since a Blink that did nothing would pass; at least one
    // hidden frame must have been seen.
    EXPECT_NE(std::count(seen.begin(), seen.end(), false), 0);
}

TEST_F(ActionsTest, NodeRemovedByItsOwnActionLivesUntilTheStepEnds) {
    Layer* popup = Layer::create();
    scene->addChild(popup);
    // One frame lets the pool drop its reference, leaving the popup to the scene before live
    // objects are counted.
    stage.frames(1);
    long before = Ref::liveCount();
    bool touchedAfterRemoval = false;
    popup->runAction(Sequence::create(ScaleTo::create(0.2f, 0.1f), CallFuncN::create([&](Node* self) {
                                          self->removeFromParent();
                                          // Reads the node after it has left its parent, which
                                          // needs something to hold it until the running step is
                                          // over.
                                          touchedAfterRemoval = self->getScaleX() < 1;
                                      }),
                                      nullptr));
    // The scaling takes 12 frames, and the removal comes in the last of them.
    stage.advance(0.2f);
    EXPECT_TRUE(touchedAfterRemoval);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    // One more frame drains what was still held. The count is then one lower than before: the
    // popup is gone, and so are the actions made since.
    stage.frames(1);
    EXPECT_EQ(Ref::liveCount(), before - 1);
}

TEST_F(ActionsTest, RemoveSelfTakesTheNodeOffAndStopsTheRest) {
    int after = 0;
    node->runAction(Sequence::create(RemoveSelf::create(), CallFunc::create([&] { ++after; }), nullptr));
    // An endless action shares the node, so the removal happens while another action still has
    // work to do.
    node->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    stage.frames(2);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(after, 1); // the sequence finishes the step it was in
}

TEST_F(ActionsTest, ClonesRunIndependently) {
    Node* other = Node::create();
    scene->addChild(other);
    auto* move = MoveBy::create(1, Vec2(0, 50));
    node->runAction(move);
    // The original is already running when it is cloned. The copy gets a target of its own, so
    // both nodes travel the full 50 and neither disturbs the other.
    other->runAction(move->clone());
    stage.advance(1);
    EXPECT_EQ(node->getPositionY(), 50);
    EXPECT_EQ(other->getPositionY(), 50);
}

using EaseMaker = std::function<ActionInterval*(ActionInterval*)>;

// The parameter pairs a test name with a function that wraps a given action in one easing.
class EaseTest : public testing::TestWithParam<std::pair<const char*, EaseMaker>> {};

// Calls startWithTarget and update by hand, without a manager, so the progress passed in is exact
// and no frame time takes part.
TEST_P(EaseTest, StartsAtTheStartAndEndsAtTheEnd) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    Node* node = Node::create();
    scene->addChild(node);
    auto* eased = GetParam().second(MoveTo::create(1, Vec2(100, 0)));
    ASSERT_NE(eased, nullptr);
    eased->startWithTarget(node);
    // Only the two ends are common to these curves, as some leave the 0 to 1 range in between.
    // They need care too: a plain 2^(10(t - 1)) gives 1/1024 at t = 0, or about 0.1 of 100, far
    // over the tolerance.
    eased->update(0);
    EXPECT_NEAR(node->getPositionX(), 0, 1e-3);
    eased->update(1);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-3);
    EXPECT_NE(eased->reverse(), nullptr);
}

// EaseIn, EaseOut and EaseInOut take a rate as well, so lambdas bring all the makers to one
// signature. The first of each pair names the test and must be unique.
INSTANTIATE_TEST_SUITE_P(
    All, EaseTest,
    testing::Values(
        std::pair<const char*, EaseMaker>{"In", [](ActionInterval* a) { return EaseIn::create(a, 2); }},
        std::pair<const char*, EaseMaker>{"Out", [](ActionInterval* a) { return EaseOut::create(a, 2); }},
        std::pair<const char*, EaseMaker>{"InOut", [](ActionInterval* a) { return EaseInOut::create(a, 3); }},
        std::pair<const char*, EaseMaker>{"ExpIn", [](ActionInterval* a) { return EaseExponentialIn::create(a); }},
        std::pair<const char*, EaseMaker>{"ExpOut", [](ActionInterval* a) { return EaseExponentialOut::create(a); }},
        std::pair<const char*, EaseMaker>{"ExpInOut",
                                          [](ActionInterval* a) { return EaseExponentialInOut::create(a); }},
        std::pair<const char*, EaseMaker>{"SineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }},
        std::pair<const char*, EaseMaker>{"SineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }},
        std::pair<const char*, EaseMaker>{"SineInOut", [](ActionInterval* a) { return EaseSineInOut::create(a); }},
        std::pair<const char*, EaseMaker>{"BackIn", [](ActionInterval* a) { return EaseBackIn::create(a); }},
        std::pair<const char*, EaseMaker>{"BackOut", [](ActionInterval* a) { return EaseBackOut::create(a); }},
        std::pair<const char*, EaseMaker>{"BackInOut", [](ActionInterval* a) { return EaseBackInOut::create(a); }},
        std::pair<const char*, EaseMaker>{"ElasticIn", [](ActionInterval* a) { return EaseElasticIn::create(a); }},
        std::pair<const char*, EaseMaker>{"ElasticOut", [](ActionInterval* a) { return EaseElasticOut::create(a); }},
        std::pair<const char*, EaseMaker>{"ElasticInOut",
                                          [](ActionInterval* a) { return EaseElasticInOut::create(a); }},
        std::pair<const char*, EaseMaker>{"BounceIn", [](ActionInterval* a) { return EaseBounceIn::create(a); }},
        std::pair<const char*, EaseMaker>{"BounceOut", [](ActionInterval* a) { return EaseBounceOut::create(a); }},
        std::pair<const char*, EaseMaker>{"BounceInOut", [](ActionInterval* a) { return EaseBounceInOut::create(a); }},
        std::pair<const char*, EaseMaker>{"QuadIn", [](ActionInterval* a) { return EaseQuadraticActionIn::create(a); }},
        std::pair<const char*, EaseMaker>{"QuadOut",
                                          [](ActionInterval* a) { return EaseQuadraticActionOut::create(a); }},
        std::pair<const char*, EaseMaker>{"QuadInOut",
                                          [](ActionInterval* a) { return EaseQuadraticActionInOut::create(a); }}),
    [](const auto& info) { return std::string(info.param.first); });

} // namespace
