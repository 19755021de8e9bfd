/*
 * Checks how CSLoader turns a .csb file into a node tree and a matching timeline. The tests point
 * FileUtils at an asset root, build nodes with createNode, and where they play a movie they fetch
 * a separate timeline for the same file, run it on the node and step the Stage to watch the
 * call-backs. FileUtils and CSLoader are shared singletons, so the fixture resets both before and
 * after a test.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/ActionTimeline.h"
#include "platform/engine/CSLoader.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "support/Stage.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

class CSLoaderTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        CSLoader::getInstance()->clearCache();
        stage.run(scene);
    }
    void TearDown() override {
        CSLoader::getInstance()->clearCache();
        FileUtils::getInstance()->reset();
    }

    TestFolder folder;
    Stage stage;
    Scene* scene = Scene::create();
};

} // namespace

TEST_F(CSLoaderTest, SampleMovieFiresItsEventsAndEndsOnItsLastFrame) {
    FileUtils::getInstance()->setAssetRoot(std::string(QORU_SOURCE_DIR) + "/assets");
    Node* movie = CSLoader::createNode("yingmodonghua/killKiling.csb");
    ASSERT_TRUE(movie);
    EXPECT_TRUE(movie->getChildByName("picture"));
    scene->addChild(movie);
    ActionTimeline* timeline = CSLoader::createTimeline("yingmodonghua/killKiling.csb");
    movie->runAction(timeline);
    // Plays from frame 0 to 360 without looping. At 60 frames a second that is six seconds.
    timeline->gotoFrameAndPlay(0, 360, false);
    std::vector<int> frames;
    int ended = 0;
    timeline->setFrameEventCallFunc([&](Frame* frame) { frames.push_back(frame->getFrameIndex()); });
    timeline->setLastFrameCallFunc([&] { ++ended; });
    // Stops at frame 59, one short of the event on frame 60. The 299 frames stepped after the
    // event reach 359, and one more reaches 360, the last.
    stage.advance(59.0f / 60);
    EXPECT_TRUE(frames.empty());
    stage.frames(1);
    EXPECT_EQ(frames, std::vector<int>{60});
    stage.frames(299);
    EXPECT_EQ(ended, 0);
    stage.frames(1);
    EXPECT_EQ(ended, 1);
}

TEST_F(CSLoaderTest, BuildsTheTreeWithSpritesFillsAndTheFirstFramesValues) {
    FileUtils::getInstance()->setAssetRoot(folder.path());
    folder.write("pic.png", pngBytes(8, 4));
    folder.write("movie.csb", R"({"duration": 10, "node": {"name": "root", "children": [
        {"name": "pic", "sprite": "pic.png", "position": [5, 6], "z": 2, "flip": [true, false]},
        {"name": "shade", "fill": [0, 0, 255], "size": [10, 20], "anchor": [0, 0]},
        {"name": "lost", "sprite": "missing.png", "size": [3, 3]}]},
        "keyFrames": [{"node": "pic", "property": "opacity", "frames": [[0, 40], [10, 255]]}]})");
    LogCapture logs;
    Node* root = CSLoader::createNode("movie.csb");
    auto* pic = dynamic_cast<Sprite*>(root->getChildByName("pic"));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->getContentSize(), Size(8, 4));
    EXPECT_EQ(pic->getPosition(), Vec2(5, 6));
    EXPECT_EQ(pic->getLocalZOrder(), 2);
    EXPECT_TRUE(pic->isFlippedX());
    // No timeline has run, yet the opacity is 40: building the tree already applies the keyframe
    // at frame 0.
    EXPECT_EQ(pic->getOpacity(), 40);
    auto* shade = dynamic_cast<LayerColor*>(root->getChildByName("shade"));
    ASSERT_TRUE(shade);
    EXPECT_EQ(shade->getColor(), Color3B::BLUE);
    EXPECT_EQ(shade->getContentSize(), Size(10, 20));
    // A sprite whose picture is missing still gives a node with its name and size, so a lookup by
    // name goes on working and only the log tells of the lost file.
    Node* lost = root->getChildByName("lost");
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->getContentSize(), Size(3, 3));
    EXPECT_TRUE(logs.contains("missing.png"));
}

TEST_F(CSLoaderTest, MissingOrEditorFileGivesAnEmptyNodeAndATimelineThatEndsAtOnce) {
    FileUtils::getInstance()->setAssetRoot(folder.path());
    // The explicit length of 15 keeps the leading zero byte, which would otherwise end the string
    // before its first character.
    folder.write("yingmodonghua/op.csb", std::string("\0\1editor binary", 15));
    for (const char* name : {"yingmodonghua/op.csb", "yingmodonghua/none.csb"}) {
        LogCapture logs;
        Node* node = CSLoader::createNode(name);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->getChildrenCount(), 0u);
        scene->addChild(node);
        ActionTimeline* timeline = CSLoader::createTimeline(name);
        ASSERT_TRUE(timeline);
        node->runAction(timeline);
        // Asks for 4600 frames, over a minute, but there is nothing to play, so the end has to
        // come within two frames. It must also come after this call, because the call-back is only
        // set below.
        timeline->gotoFrameAndPlay(0, 4600, false);
        int ended = 0;
        timeline->setLastFrameCallFunc([&] { ++ended; });
        stage.frames(2);
        EXPECT_EQ(ended, 1) << name;
        EXPECT_TRUE(logs.contains(name)) << name;
    }
}
