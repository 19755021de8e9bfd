/*
 * Runs scheduled callbacks against a stage that advances time in fixed frames, 60 to the second,
 * so the number of calls can be stated exactly. A table of cases covers intervals, repeats and
 * delays; the other tests cover what a callback is told about time, keys, priorities, pausing,
 * nested schedulers and object lifetimes. Most go through the running scene's own scheduling
 * methods, while those about plain targets call the director's scheduler. Each test makes its
 * stage first, so that it outlives the other locals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Layer.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

struct TimingCase {
    const char* name;
    float interval;
    // Counts the calls after the first one, so 2 allows three calls and 0 allows a single one.
    unsigned int repeat;
    // Stands in for the first interval: with a delay of 8 and an interval of 8 the first call
    // comes at 8 seconds, not at 16.
    float delay;
    float seconds;
    int expectedCalls;
};

class TimedCallbackTest : public testing::TestWithParam<TimingCase> {};

TEST_P(TimedCallbackTest, RunsExactlyAsOftenAsTimeAllows) {
    const TimingCase& c = GetParam();
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    int calls = 0;
    scene->schedule([&](float) { ++calls; }, c.interval, c.repeat, c.delay, "tick");
    stage.advance(c.seconds);
    EXPECT_EQ(calls, c.expectedCalls);
}

// For example, half a second after a one-second delay gives calls at 1, 1.5, 2, 2.5 and 3, five in
// three seconds. The 2.98 and 7.98 cases stop about a frame before a call is due, so they catch a
// timer that fires early. The names become parts of test names, which allow only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Intervals, TimedCallbackTest,
    testing::Values(TimingCase{"EveryFrame", 0, Scheduler::REPEAT_FOREVER, 0, 1, 60},
                    // Shorter than a frame: once a frame, never a burst.
                    TimingCase{"HundredthOfASecond", 0.01f, Scheduler::REPEAT_FOREVER, 0, 1, 60},
                    TimingCase{"OneSecondOverAMinute", 1, Scheduler::REPEAT_FOREVER, 0, 60, 60},
                    TimingCase{"OneSecondJustShort", 1, Scheduler::REPEAT_FOREVER, 0, 2.98f, 2},
                    TimingCase{"EightSecondDelayNotYet", 8, Scheduler::REPEAT_FOREVER, 8, 7.98f, 0},
                    TimingCase{"EightSecondDelayThenEvery8", 8, Scheduler::REPEAT_FOREVER, 8, 24, 3},
                    TimingCase{"HalfSecondAfterOneSecondDelay", 0.5f, Scheduler::REPEAT_FOREVER, 1, 3, 5},
                    TimingCase{"RepeatTwiceMeansThreeCalls", 0.5f, 2, 0, 10, 3},
                    TimingCase{"OnceAfterDelay", 0, 0, 2.5f, 10, 1}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST(SchedulerTest, ShortIntervalGetsTheElapsedFrameTime) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    std::vector<float> dts;
    // The interval is under a frame, so the callback runs once a frame and must be told the
    // frame's time rather than 0.01. Anything animated by that value would otherwise run slow.
    scene->schedule([&](float dt) { dts.push_back(dt); }, 0.01f, "roll");
    stage.frames(3);
    ASSERT_EQ(dts.size(), 3u);
    for (float dt : dts)
        EXPECT_NEAR(dt, Stage::FRAME, 1e-6);
}

TEST(SchedulerTest, LongIntervalGetsTheTimeSinceItsLastCall) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    std::vector<float> dts;
    scene->schedule([&](float dt) { dts.push_back(dt); }, 1.0f, "second");
    stage.advance(3);
    ASSERT_EQ(dts.size(), 3u);
    for (float dt : dts)
        EXPECT_NEAR(dt, 1.0f, Stage::FRAME);
}

TEST(SchedulerTest, SchedulingAgainUpdatesTheIntervalAndNeverDuplicates) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    int calls = 0;
    auto tick = [&](float) { ++calls; };
    scene->schedule(tick, 1.0f, "cooldown");
    scene->schedule(tick, 1.0f, "cooldown");
    // The key identifies the timer, so the later calls change the one already there. Half a second
    // is the interval that holds: four calls in two seconds instead of two, and not the calls of
    // three timers added up.
    scene->schedule(tick, 0.5f, "cooldown");
    EXPECT_EQ(Director::getInstance()->getScheduler()->timerCount(), 1u);
    stage.advance(2);
    EXPECT_EQ(calls, 4);
}

// A target that is no node, so nothing pauses, resumes or stops its timers for it.
struct Clock : Ref {
    int ticks = 0;
    void tick(float) { ++ticks; }
};

TEST(SchedulerTest, SelectorOnAPlainRefTargetIsNotDuplicatedAndStops) {
    Stage stage;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    RefPtr<Clock> clock(new Clock());
    // A new object starts with one reference and the pointer adds its own; giving up the first
    // leaves the pointer as sole owner.
    clock->release();
    // The last argument is the paused flag. A node would derive it from being on the stage, a
    // plain target has to say it.
    scheduler->schedule(QORU_SCHEDULE_SELECTOR(Clock::tick), clock.get(), 1.0f, Scheduler::REPEAT_FOREVER, 0, false);
    scheduler->schedule(QORU_SCHEDULE_SELECTOR(Clock::tick), clock.get(), 1.0f, Scheduler::REPEAT_FOREVER, 0, false);
    stage.advance(3);
    EXPECT_EQ(clock->ticks, 3);
    scheduler->unschedule(QORU_SCHEDULE_SELECTOR(Clock::tick), clock.get());
    EXPECT_FALSE(scheduler->isScheduled(QORU_SCHEDULE_SELECTOR(Clock::tick), clock.get()));
    stage.advance(3);
    EXPECT_EQ(clock->ticks, 3);
}

class Ticker : public Layer {
public:
    static Ticker* create() {
        auto* ticker = new Ticker();
        ticker->init();
        ticker->autorelease();
        return ticker;
    }
    void tick(float) { ++ticks; }
    void once(float) { ++onces; }
    int ticks = 0;
    int onces = 0;
};

TEST(SchedulerTest, NodeSelectorsRunAsTimedAndEndWithTheNode) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    Ticker* ticker = Ticker::create();
    scene->addChild(ticker);
    ticker->schedule(QORU_SCHEDULE_SELECTOR(Ticker::tick), 1.0f);
    // The same selector a second time must not double the count: three ticks in three seconds, not
    // six.
    ticker->schedule(QORU_SCHEDULE_SELECTOR(Ticker::tick), 1.0f);
    ticker->scheduleOnce(QORU_SCHEDULE_SELECTOR(Ticker::once), 0.5f);
    stage.advance(3);
    EXPECT_EQ(ticker->ticks, 3);
    EXPECT_EQ(ticker->onces, 1);
    EXPECT_TRUE(ticker->isScheduled(QORU_SCHEDULE_SELECTOR(Ticker::tick)));
    EXPECT_FALSE(ticker->isScheduled(QORU_SCHEDULE_SELECTOR(Ticker::once)));
    // Taking the ticker off the scene could free it, and the checks below still have to ask it
    // about its timers.
    RefPtr<Ticker> keep(ticker);
    ticker->removeFromParent();
    EXPECT_FALSE(ticker->isScheduled(QORU_SCHEDULE_SELECTOR(Ticker::tick)));
}

TEST(SchedulerTest, CallbackCanUnscheduleItselfAndOthers) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    int own = 0, other = 0;
    scene->schedule(
        [&](float) {
            ++own;
            scene->unschedule("own");
            // Takes away a timer that is due later in the same frame. It must be skipped at once,
            // although the scheduler is in the middle of its round, hence zero calls for it.
            scene->unschedule("other");
        },
        "own");
    scene->schedule([&](float) { ++other; }, "other");
    stage.frames(5);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(other, 0);
}

TEST(SchedulerTest, UpdatesRunByPriorityNegativeFirst) {
    Stage stage;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::vector<int> order;
    // Any type with a fitting update method will do as a target; it need not be reference counted.
    struct Target {
        std::vector<int>* order;
        int id;
        void update(float) { order->push_back(id); }
    };
    // Both middle targets get priority 0; the ids 0 and 1 only tell them apart, to check that
    // equal priorities keep the order in which they were scheduled.
    Target positive{&order, 5}, zero{&order, 0}, negative{&order, -5}, zeroLater{&order, 1};
    scheduler->scheduleUpdate(&positive, 5, false);
    scheduler->scheduleUpdate(&zero, 0, false);
    scheduler->scheduleUpdate(&negative, -5, false);
    scheduler->scheduleUpdate(&zeroLater, 0, false);
    stage.frames(1);
    EXPECT_EQ(order, (std::vector<int>{-5, 0, 1, 5}));
    // The targets live on the stack and the scheduler knows them by address, so they are taken off
    // before they go out of scope.
    scheduler->unscheduleAll();
}

TEST(SchedulerTest, NodeUpdateRunsOnlyWhileOnTheStage) {
    Stage stage;
    struct Counter : Layer {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    RefPtr<Counter> counter(new Counter());
    counter->release();
    counter->init();
    // Scheduled while off the stage: the request is remembered but stays paused until the scene
    // runs, so the first three frames count nothing.
    counter->scheduleUpdate();
    stage.frames(3);
    EXPECT_EQ(counter->updates, 0);
    Scene* scene = Scene::create();
    scene->addChild(counter.get());
    stage.run(scene);
    stage.frames(3);
    EXPECT_EQ(counter->updates, 3);
    counter->removeFromParent();
    stage.frames(3);
    EXPECT_EQ(counter->updates, 3);
}

TEST(SchedulerTest, TimeScaleSpeedsUpTheTimeOfItsCallbacks) {
    Stage stage;
    Scheduler* main = Director::getInstance()->getScheduler();
    RefPtr<Scheduler> battle(Scheduler::create());
    // The second scheduler is itself an update target of the main one, which is how it gets its
    // time. It passes that time on multiplied by its scale.
    main->scheduleUpdate(battle.get(), 0, false);
    battle->setTimeScale(2);
    int calls = 0;
    // Only its address is used, as the identity under which the timer is kept.
    int owner = 0;
    battle->schedule([&](float) { ++calls; }, &owner, 1.0f, false, "turn");
    stage.advance(3);
    // Three seconds at double speed are six, so a one-second timer runs six times. One more second
    // at triple speed adds three.
    EXPECT_EQ(calls, 6);
    battle->setTimeScale(3);
    stage.advance(1);
    EXPECT_EQ(calls, 9);
    main->unscheduleUpdate(battle.get());
}

TEST(SchedulerTest, TimerScheduledOnATickedSchedulerDuringAFrameStartsCountingAfterIt) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    Scheduler* main = Director::getInstance()->getScheduler();
    RefPtr<Scheduler> battle(Scheduler::create());
    main->scheduleUpdate(battle.get(), 0, false);
    int turns = 0;
    scene->scheduleOnce([&](float) { battle->schedule([&](float) { ++turns; }, scene, 0.5f, false, "turn"); }, 1,
                        "start");
    // The outer callback runs on frame 60 and the new timer needs 30 frames more, so it is due on
    // frame 90. Had it counted the frame in which it was made, it would already have run on frame
    // 89.
    stage.frames(89);
    EXPECT_EQ(turns, 0) << "one frame early";
    stage.frames(1);
    EXPECT_EQ(turns, 1);
    main->unscheduleUpdate(battle.get());
}

TEST(SchedulerTest, PauseAllTargetsStopsTimeUntilResumed) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    int calls = 0;
    scene->schedule([&](float) { ++calls; }, 1.0f, "clock");
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    std::set<void*> paused = scheduler->pauseAllTargets();
    // Targets are kept as untyped addresses. The cast to the base comes first so that the address
    // compared is the one under which a node is registered.
    EXPECT_TRUE(paused.count(static_cast<Ref*>(scene)));
    stage.advance(5);
    EXPECT_EQ(calls, 0);
    scheduler->resumeTargets(paused);
    // The five paused seconds are not made up for: a full second passes after resuming before the
    // first call.
    stage.advance(1);
    EXPECT_EQ(calls, 1);
}

TEST(SchedulerTest, NodeRemovedInsideItsOwnScheduledLambdaStaysAliveUntilItReturns) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    Layer* layer = Layer::create();
    scene->addChild(layer);
    // Taken when the layer already exists, so one object less at the end means that it was freed
    // and not merely detached.
    long before = Ref::liveCount();
    bool ranToTheEnd = false;
    layer->scheduleOnce(
        [layer, &ranToTheEnd](float) {
            layer->removeFromParent();
            layer->setTag(7); // still a live object
            ranToTheEnd = true;
        },
        0.5f, "close");
    stage.advance(1);
    EXPECT_TRUE(ranToTheEnd);
    EXPECT_EQ(Ref::liveCount(), before - 1);
}

TEST(SchedulerTest, CallbackThatOwnsItsTargetCanBeDroppedSafely) {
    Stage stage;
    long before = Ref::liveCount();
    Node* node = Node::create();
    // A cycle: the node's timer owns the callback and the callback owns the node. Only dropping
    // the timer ends it.
    node->schedule([keep = RefPtr<Node>(node)](float) {}, "self");
    node->schedule([](float) {}, "other");
    stage.frames(1); // the pool lets go: the callback is the node's only owner
    // Dropping the first callback releases the last hold on the node while its timers are still
    // being removed. The second timer makes sure that work is left at that moment.
    node->unscheduleAllCallbacks();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST(SchedulerTest, StoppedLoopRunsNothing) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    int calls = 0;
    scene->schedule([&](float) { ++calls; }, "tick");
    Director::getInstance()->stopAnimation();
    stage.frames(10);
    EXPECT_EQ(calls, 0);
    // Frames asked for while the loop is stopped are not counted either, so nothing is caught up
    // after the restart.
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 0u);
    Director::getInstance()->startAnimation();
    stage.frames(1);
    EXPECT_EQ(calls, 1);
}

} // namespace
