/*
 * Checks how nodes behave in a tree: the order and lookup of children, the boxes and points their
 * transforms give, cascading opacity and colour, entering and leaving a running scene, scheduled
 * callbacks, and the default size of layers. Each test sets up its own Stage before it makes a
 * node. The tests of geometry and of children work on loose nodes, while those of running and
 * scheduling first run a Scene and then add nodes to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Layer.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

Node* sizedNode(float width, float height) {
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    return node;
}

TEST(NodeTest, ChildrenAreOrderedByZThenArrival) {
    Stage stage;
    Node* parent = Node::create();
    Node* top = Node::create();
    Node* first = Node::create();
    Node* second = Node::create();
    Node* back = Node::create();
    parent->addChild(top, 5);
    parent->addChild(first, 0);
    parent->addChild(second, 0);
    parent->addChild(back, -1);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{back, first, second, top}));
    // A new z makes the node the latest at that z.
    first->setLocalZOrder(5);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{back, second, top, first}));
}

TEST(NodeTest, TagDefaultsToMinusOneAndLookupsFindChildren) {
    Stage stage;
    Node* parent = Node::create();
    Node* child = Node::create();
    EXPECT_EQ(child->getTag(), -1);
    parent->addChild(Node::create());
    // The third argument is the tag. Tag 0 is a real tag and not the default, so the untagged
    // sibling added before must not be found by it.
    parent->addChild(child, 0, 0);
    child->setName("item");
    EXPECT_EQ(parent->getChildByTag(0), child);
    EXPECT_EQ(parent->getChildByName("item"), child);
    parent->removeChildByTag(0);
    EXPECT_EQ(parent->getChildByTag(0), nullptr);
    // The child is still read after its removal, so removing it must clear its parent without
    // freeing it at once.
    EXPECT_EQ(child->getParent(), nullptr);
}

TEST(NodeTest, AnchorPlacesTheBoxUnlessIgnored) {
    Stage stage;
    Node* node = sizedNode(100, 50);
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setPosition(200, 300);
    // The anchor sits at the position, so the corner is half the size before it: 200 - 50 = 150
    // and 300 - 25 = 275.
    EXPECT_EQ(node->getBoundingBox(), Rect(150, 275, 100, 50));
    node->ignoreAnchorPointForPosition(true);
    // With the anchor ignored, the position is the box's own corner.
    EXPECT_EQ(node->getBoundingBox(), Rect(200, 300, 100, 50));
}

TEST(NodeTest, ScaleAndRotationTransformTheBox) {
    Stage stage;
    Node* node = sizedNode(100, 50);
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setPosition(0, 0);
    node->setScale(2);
    // Scaling goes outwards from the anchor: 200 x 100 centred on (0, 0) starts at (-100, -50).
    EXPECT_EQ(node->getBoundingBox(), Rect(-100, -50, 200, 100));
    node->setScale(1);
    node->setRotation(90); // clockwise: the right edge goes down
    Rect box = node->getBoundingBox();
    // A quarter turn swaps the sides, up to the rounding of sine and cosine.
    EXPECT_NEAR(box.size.width, 50, 1e-3);
    EXPECT_NEAR(box.size.height, 100, 1e-3);
    // The AR conversions measure from the anchor. The point 50 to the right of the middle ends 50
    // below it, since y grows upwards.
    EXPECT_TRUE(node->convertToWorldSpaceAR(Vec2(50, 0)).equals(Vec2(0, -50), 1e-3f));
}

TEST(NodeTest, WorldAndNodeSpacesConvertBothWays) {
    Stage stage;
    Node* outer = sizedNode(300, 300);
    outer->setPosition(100, 100);
    outer->setScale(2);
    Node* inner = sizedNode(10, 10);
    inner->setPosition(20, 30);
    outer->addChild(inner);
    // outer's anchor is (0, 0): inner's origin sits at 100 + 2 * 20, 100 + 2 * 30.
    EXPECT_TRUE(inner->convertToWorldSpace(Vec2::ZERO).equals(Vec2(140, 160)));
    // The way back undoes the outer scale: (150 - 140) / 2 = 5 and (160 - 160) / 2 = 0.
    EXPECT_TRUE(inner->convertToNodeSpace(Vec2(150, 160)).equals(Vec2(5, 0)));
    inner->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    EXPECT_TRUE(inner->convertToNodeSpaceAR(inner->convertToWorldSpaceAR(Vec2(3, 4))).equals(Vec2(3, 4), 1e-3f));
}

TEST(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    Stage stage;
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255);
    parent->setCascadeOpacityEnabled(true);
    // Turning the cascade on applies the opacity set earlier, without a new call to setOpacity.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    child->setOpacity(128);
    // The two opacities multiply as fractions of 255: 128 * 128 / 255 is about 64. The child's own
    // value stays at 128.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(child->getOpacity(), 128);
    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 0));
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 0));
    parent->setCascadeOpacityEnabled(false);
    // Without the cascade the child shows its own 128 again, so the product must not have been
    // written over it.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}

TEST(NodeTest, EnterAndExitReachTheWholeSubtree) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    // The scene is already running, so adding the parent makes the child below it run at once,
    // with no frame between.
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(child->isRunning());
}

TEST(NodeTest, ScheduleOnANodeOffTheStageWaitsUntilItEnters) {
    Stage stage;
    Scene* scene = Scene::create();
    stage.run(scene);
    // Holds the node through the removal below, after which it is still asked about its schedule.
    RefPtr<Node> keep(Node::create());
    Node* node = keep.get();
    int calls = 0;
    node->schedule([&](float) { ++calls; }, "tick");
    scene->addChild(node);
    stage.frames(2);
    // Nothing was lost or called while the node was off the stage: one call for each of the two
    // frames.
    EXPECT_EQ(calls, 2);
    // Cleanup is what drops the schedule.
    node->removeFromParentAndCleanup(true);
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST(NodeTest, LayerColorFillsTheVisibleAreaByDefault) {
    Stage stage(Size(1080, 1920), Size(640, 960), ResolutionPolicy::FIXED_WIDTH);
    LayerColor* shade = LayerColor::create(Color4B(0, 0, 0, 128));
    // The width is fixed at 640, a scale of 1080 / 640 = 1.6875, so the visible height is 1920 /
    // 1.6875 = 1137.8, given as 1138 and not the design's 960.
    EXPECT_EQ(shade->getContentSize(), Size(640, 1138));
    // The alpha of the colour becomes the layer's opacity.
    EXPECT_EQ(shade->getOpacity(), 128);
    LayerColor* strip = LayerColor::create(Color4B::WHITE, 100, 20);
    EXPECT_EQ(strip->getContentSize(), Size(100, 20));
    EXPECT_EQ(strip->getColor(), Color3B::WHITE);
    EXPECT_EQ(Layer::create()->getContentSize(), Size(640, 1138));
}

} // namespace
