/*
 * Plays a small timeline parsed from JSON and records which events arrive, in which stage frame,
 * and when the last frame is reported. The fixture puts the animated node under a running scene
 * and hooks both callbacks. Each test then attaches the timeline with runAction before choosing a
 * range with gotoFrameAndPlay. One timeline frame matches one stage frame, so frame numbers and
 * the fixture's own counter can be compared directly. The last tests let callbacks remove the node
 * that is carrying the timeline.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/ActionTimeline.h"
#include "platform/engine/Director.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

// A parse failure is reported with the parser's message, and an empty definition is used in its
// place, so the test fails without reading an empty optional.
std::shared_ptr<const TimelineDefinition> definition(const std::string& text) {
    TimelineParseResult result = parseTimelineDefinition(text);
    EXPECT_TRUE(result.definition) << result.error;
    return std::make_shared<const TimelineDefinition>(result.definition.value_or(TimelineDefinition{}));
}

// Opacity rises by 4 a frame, from 0 at frame 0 to 240 at frame 60. Two events share frame 30 to
// fix their order, and the one at frame 100 lies inside the duration but outside the 0 to 90 range
// several tests play.
const char* movie = R"({"duration": 120,
    "keyFrames": [{"node": "picture", "property": "opacity", "frames": [[0, 0], [60, 240]]}],
    "events": [{"frame": 0, "name": "start"}, {"frame": 30, "name": "playeffect_34"},
               {"frame": 30, "name": "playeffect_14"}, {"frame": 60, "name": "playeffect"},
               {"frame": 100, "name": "afterTheEnd"}]})";

class ActionTimelineTest : public testing::Test {
protected:
    void SetUp() override {
        stage.run(scene);
        root = Node::create();
        Node* picture = Node::create();
        picture->setName("picture");
        root->addChild(picture);
        scene->addChild(root);
        timeline = ActionTimeline::create(definition(movie));
        timeline->setFrameEventCallFunc([this](Frame* frame) {
            auto* event = dynamic_cast<EventFrame*>(frame);
            // ASSERT_TRUE returns from this lambda only, so a wrong frame type is recorded as a
            // failure and nothing is appended.
            ASSERT_TRUE(event);
            told.emplace_back(frame->getFrameIndex(), event->getEvent());
            // Kept in step with told: entry i is the stage frame in which event i arrived.
            framesWhenTold.push_back(framesRun);
        });
        timeline->setLastFrameCallFunc([this] { lastFrameAt.push_back(framesRun); });
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // Counted before the stage steps, so a callback fired during the first frame reads 1,
            // not 0.
            ++framesRun;
            stage.frames(1);
        }
    }

    // Members are initialised in the order they are declared, so the stage exists before
    // Scene::create runs for the next one.
    Stage stage;
    Scene* scene = Scene::create();
    Node* root = nullptr;
    ActionTimeline* timeline = nullptr;
    int framesRun = 0;
    std::vector<std::pair<int, std::string>> told;
    std::vector<int> framesWhenTold;
    std::vector<int> lastFrameAt;
};

} // namespace

TEST_F(ActionTimelineTest, FrameEventsArriveWhenTheirFrameIsReachedAndTheLastFrameEndsThePlay) {
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, 90, false);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(timeline->getDuration(), 120);
    frames(29);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], std::make_pair(0, std::string("start")));
    frames(1);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[1], std::make_pair(30, std::string("playeffect_34")));
    EXPECT_EQ(told[2], std::make_pair(30, std::string("playeffect_14")));
    EXPECT_EQ(framesWhenTold[1], 30);
    // This brings the total to 89 frames, one short of the range's end, so the last-frame callback
    // must still be silent.
    frames(59);
    EXPECT_EQ(told.size(), 4u);
    EXPECT_EQ(framesWhenTold[3], 60);
    EXPECT_TRUE(lastFrameAt.empty());
    EXPECT_EQ(timeline->getCurrentFrame(), 89);
    frames(1);
    EXPECT_EQ(lastFrameAt, std::vector<int>{90});
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(timeline->getCurrentFrame(), 90);
    frames(60);
    EXPECT_EQ(lastFrameAt.size(), 1u);
    EXPECT_EQ(told.size(), 4u) << "the event beyond the range's end stays silent";
}

TEST_F(ActionTimelineTest, KeyFramesSetTheNamedNodesProperties) {
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, 120, false);
    Node* picture = root->getChildByName("picture");
    // No frame has run yet: gotoFrameAndPlay itself has to apply the key frames of the start
    // frame.
    EXPECT_EQ(picture->getOpacity(), 0);
    frames(30);
    EXPECT_EQ(picture->getOpacity(), 120);
    // Frame 90 is past the last key frame at 60, so the value holds at 240.
    frames(60);
    EXPECT_EQ(picture->getOpacity(), 240);
}

TEST_F(ActionTimelineTest, ALongFrameSkipsNoEventAndStillEnds) {
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, 90, false);
    // Five seconds in one step span 300 timeline frames, far beyond 90. The events at 0, 30, 30
    // and 60 must still come, and the end just once.
    Director::getInstance()->mainLoop(5.0f);
    EXPECT_EQ(told.size(), 4u);
    EXPECT_EQ(lastFrameAt.size(), 1u);
}

TEST_F(ActionTimelineTest, LoopingPlayStartsTheRangeAgainAfterEachLastFrame) {
    root->runAction(timeline);
    // A round takes 40 - 20 = 20 frames, so the ends fall in stage frames 20 and 40. The event at
    // frame 0 is outside the range and is not told.
    timeline->gotoFrameAndPlay(20, 40, true);
    frames(20);
    EXPECT_EQ(lastFrameAt, std::vector<int>{20});
    frames(20);
    EXPECT_EQ(lastFrameAt, (std::vector<int>{20, 40}));
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_EQ(told.size(), 4u) << "frame 30's two events, once a loop";
}

TEST_F(ActionTimelineTest, EndBeyondTheTimelineIsCutToItsDuration) {
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, 4600, false);
    EXPECT_EQ(timeline->getEndFrame(), 120);
    frames(120);
    EXPECT_EQ(lastFrameAt, std::vector<int>{120});
}

TEST_F(ActionTimelineTest, LastFrameCallbackMayTakeTheNodeAwayAndReplaceTheScene) {
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, 30, false);
    timeline->setLastFrameCallFunc([this] {
        // The timeline runs on this node, so removal can drop its owner while its callback is
        // still executing. The lambda reaches root through the fixture and not through the
        // timeline.
        root->removeFromParent();
        Director::getInstance()->replaceScene(Scene::create());
    });
    timeline->setFrameEventCallFunc([](Frame*) {});
    frames(40);
    // The old scene's address is only compared, never followed, since the scene may be gone by
    // now.
    EXPECT_NE(Director::getInstance()->getRunningScene(), scene);
}

TEST_F(ActionTimelineTest, EventCallbackThatRemovesTheNodeStopsTheRest) {
    root->runAction(timeline);
    timeline->gotoFrameAndPlay(0, 90, false);
    // The first event of frame 30 removes the node, so its twin in the same frame must not be
    // told. That leaves the event of frame 0 and one of frame 30.
    timeline->setFrameEventCallFunc([this](Frame* frame) {
        told.emplace_back(frame->getFrameIndex(), "");
        if (frame->getFrameIndex() == 30)
            root->removeFromParent();
    });
    frames(100);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_TRUE(lastFrameAt.empty());
}
