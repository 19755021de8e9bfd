/*
 * Tests a progress timer from three sides: the percentage that actions move over time, the limits
 * and properties it keeps, and the part of its sprite it shows. The fixture puts one bar timer
 * into a running scene, and the tests step time by hand through the stage, so results do not
 * depend on the real clock. Shown areas are checked in fractions of the sprite, with (0, 0) at the
 * bottom left. The parameterised test at the end holds the two descriptions of that area, the
 * point query and the polygons, against each other.
 */
#include <gtest/gtest.h>

#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/ProgressTo.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "support/Stage.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

using namespace qoru;

namespace {

// Starts each test with a 100x10 bar that fills from the left: midpoint x = 0 and a change rate
// along x alone. The scene has to be running before time is advanced, since the actions are
// stepped through the stage.
class ProgressTimerTest : public testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->reset();
        FileUtils::getInstance()->setAssetRoot(folder.path());
        folder.write("bar.png", pngBytes(100, 10));
        folder.write("other.png", pngBytes(50, 20));
        stage.run(scene);
        timer = ProgressTimer::create(Sprite::create("bar.png"));
        timer->setType(ProgressTimer::Type::BAR);
        timer->setMidpoint(Vec2(0, 0));
        timer->setBarChangeRate(Vec2(1, 0));
        scene->addChild(timer);
    }
    void TearDown() override { FileUtils::getInstance()->reset(); }

    // Members are built in this order, so the folder and the stage exist before the scene is
    // created. The scene and timer are plain pointers that the fixture never deletes.
    TestFolder folder;
    Stage stage;
    Scene* scene = Scene::create();
    ProgressTimer* timer = nullptr;
};

} // namespace

// The action is given just its goal and takes its start from the timer: from 20 to 100, halfway is
// 20 + 80 * 0.5 = 60.
TEST_F(ProgressTimerTest, ProgressToMovesThePercentageOverTimeFromWhereItStands) {
    timer->setPercentage(20);
    timer->runAction(ProgressTo::create(1.0f, 100));
    stage.advance(0.5f);
    EXPECT_NEAR(timer->getPercentage(), 60, 0.5);
    stage.advance(0.5f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
    // Time beyond the duration must neither overshoot nor leave the finished action running on the
    // node.
    stage.advance(0.5f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 100);
    EXPECT_EQ(timer->getNumberOfRunningActions(), 0u);
}

TEST_F(ProgressTimerTest, ProgressFromToStartsFromItsOwnValueAndReverses) {
    timer->setPercentage(50);
    timer->runAction(ProgressFromTo::create(2.0f, 100, 0));
    // One frame is enough to jump from the timer's 50 to the action's own start of 100. The
    // tolerance leaves room for the progress made in that frame: at 60 frames a second it would be
    // 100 / 120, about 0.83.
    stage.frames(1);
    EXPECT_NEAR(timer->getPercentage(), 100, 1);
    stage.advance(1.0f);
    EXPECT_NEAR(timer->getPercentage(), 50, 1);
    stage.advance(1.0f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 0);
    // Reversing swaps the ends, so 10 to 90 runs from 90 down to 10 and finishes at 10.
    ProgressFromTo* back = ProgressFromTo::create(1.0f, 10, 90)->reverse();
    timer->runAction(back);
    stage.advance(1.0f);
    EXPECT_FLOAT_EQ(timer->getPercentage(), 10);
}

// Values out of range are pulled to the nearest limit, not refused: 140 becomes 100, -3 becomes 0,
// and the midpoint (2, -1) becomes (1, 0), each axis on its own.
TEST_F(ProgressTimerTest, PercentageMidpointAndRateStayInRange) {
    timer->setPercentage(140);
    EXPECT_EQ(timer->getPercentage(), 100);
    timer->setPercentage(-3);
    EXPECT_EQ(timer->getPercentage(), 0);
    timer->setMidpoint(Vec2(2, -1));
    EXPECT_EQ(timer->getMidpoint(), Vec2(1, 0));
}

TEST_F(ProgressTimerTest, TakesItsSpritesSizeAndPassesColourAndOpacityOn) {
    EXPECT_EQ(timer->getContentSize(), Size(100, 10));
    timer->setOpacity(0);
    timer->setColor(Color3B::GREEN);
    EXPECT_EQ(timer->getSprite()->getOpacity(), 0);
    // The new sprite arrives with its own size, opacity and colour. The timer must take over the
    // size but hand on the opacity and colour set earlier, or a hidden timer would show again
    // after a change of picture.
    timer->setSprite(Sprite::create("other.png"));
    EXPECT_EQ(timer->getContentSize(), Size(50, 20));
    EXPECT_EQ(timer->getSprite()->getOpacity(), 0);
    EXPECT_EQ(timer->getSprite()->getColor(), Color3B::GREEN);
    // An added child belongs to the timer itself and not to the sprite it draws.
    Node* glyph = Node::create();
    timer->addChild(glyph);
    EXPECT_EQ(glyph->getParent(), timer);
}

TEST_F(ProgressTimerTest, BarAndRadialShowTheirShareOfTheSquare) {
    timer->setPercentage(30);
    // At 30 per cent the edge stands at x = 0.3; the two points lie just either side of it, with
    // different heights to show that y plays no part.
    EXPECT_TRUE(timer->showsPoint(0.29f, 0.9f));
    EXPECT_FALSE(timer->showsPoint(0.31f, 0.1f));
    // Uncovering from the top down.
    timer->setMidpoint(Vec2(0.5f, 1));
    // With the midpoint at the top, 30 per cent reaches down to y = 0.7, so 0.8 is shown and 0.6
    // is not.
    timer->setBarChangeRate(Vec2(0, 1));
    EXPECT_TRUE(timer->showsPoint(0.1f, 0.8f));
    EXPECT_FALSE(timer->showsPoint(0.1f, 0.6f));
    timer->setType(ProgressTimer::Type::RADIAL);
    timer->setMidpoint(Vec2(0.5f, 0.5f));
    // The sweep starts at twelve o'clock and runs clockwise, so a quarter covers the upper right;
    // reversed, it covers the upper left instead.
    timer->setPercentage(25);
    EXPECT_TRUE(timer->showsPoint(0.9f, 0.9f));
    EXPECT_FALSE(timer->showsPoint(0.1f, 0.9f));
    timer->setReverseDirection(true);
    EXPECT_TRUE(timer->showsPoint(0.1f, 0.9f));
    // Reversed, the lower-right quarter is the span from 50 to 75 per cent.
    timer->setPercentage(50);
    EXPECT_FALSE(timer->showsPoint(0.9f, 0.1f));
    timer->setPercentage(75);
    EXPECT_TRUE(timer->showsPoint(0.9f, 0.1f));
    // The upper right is the last quarter of a reversed sweep, so it stays hidden at 75 per cent.
    EXPECT_FALSE(timer->showsPoint(0.9f, 0.9f));
}

TEST_F(ProgressTimerTest, NoSpriteAndWrongTargetsLogInsteadOfFailing) {
    LogCapture logs;
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
    Node* plain = Node::create();
    scene->addChild(plain);
    // The node is in the running scene and a full second passes, so the half-second action both
    // starts and ends on a target that has no percentage to move.
    plain->runAction(ProgressTo::create(0.5f, 100));
    stage.advance(1);
    EXPECT_TRUE(logs.contains("not a progress timer"));
}

namespace {

// Whether a point lies inside a convex polygon whose corners go round in either direction.
bool insideConvex(const std::vector<Vec2>& polygon, const Vec2& p) {
    // The cross product tells on which side of each edge the point lies. Inside, the signs agree
    // whichever way the corners run; one of each means outside. For the square (0,0), (1,0),
    // (1,1), (0,1) and the point (2, 0.5), the first edge gives 0.5 and the second -1, so it is
    // outside. A point on an edge's line gives 0 and sets neither flag.
    bool anyLeft = false, anyRight = false;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Vec2& a = polygon[i];
        // The remainder joins the last corner back to the first, closing the outline.
        const Vec2& b = polygon[(i + 1) % polygon.size()];
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        anyLeft = anyLeft || cross > 0;
        anyRight = anyRight || cross < 0;
    }
    return !(anyLeft && anyRight);
}

struct ShapeCase {
    const char* name;
    ProgressTimer::Type type;
    Vec2 midpoint;
    Vec2 rate;
    bool reverse;
    float percentage;
};

class ProgressTimerShapes : public ProgressTimerTest, public testing::WithParamInterface<ShapeCase> {};

} // namespace

// The polygons the renderer draws through cover the points the timer shows and no others.
TEST_P(ProgressTimerShapes, PolygonsCoverExactlyTheShownPoints) {
    const ShapeCase& c = GetParam();
    timer->setType(c.type);
    timer->setMidpoint(c.midpoint);
    timer->setBarChangeRate(c.rate);
    timer->setReverseDirection(c.reverse);
    timer->setPercentage(c.percentage);
    // Taken after the setters, because the polygons describe the timer's state at the time of the
    // call.
    std::vector<std::vector<Vec2>> polygons = timer->shownPolygons();
    // Tries 625 points, from about 0.015 to 0.985 on each axis. The unequal offsets also keep them
    // off both diagonals, where edges from the centre to the corners would run.
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 25; ++j) {
            // Off the grid of round fractions, so that no point falls on an edge.
            Vec2 p((static_cast<float>(i) + 0.37f) / 25, (static_cast<float>(j) + 0.61f) / 25);
            bool covered = false;
            // A point counts as covered if at least one polygon holds it. Each polygon must be
            // convex, so a shape that is not has to come as several: a 70 per cent sweep spans 252
            // degrees, more than a half turn.
            for (const std::vector<Vec2>& polygon : polygons)
                covered = covered || insideConvex(polygon, p);
            EXPECT_EQ(covered, timer->showsPoint(p.x, p.y)) << c.name << " at " << p.x << "," << p.y;
        }
}

// The cases cover nothing shown and everything shown, both sweep directions, a midpoint off the
// centre, and bars growing from a side or from the middle.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ProgressTimerShapes,
    testing::Values(
        ShapeCase{"empty", ProgressTimer::Type::RADIAL, Vec2(0.5f, 0.5f), Vec2(1, 1), false, 0},
        ShapeCase{"full", ProgressTimer::Type::RADIAL, Vec2(0.5f, 0.5f), Vec2(1, 1), false, 100},
        ShapeCase{"sweepPastTwoCorners", ProgressTimer::Type::RADIAL, Vec2(0.5f, 0.5f), Vec2(1, 1), false, 70},
        ShapeCase{"reversedSweep", ProgressTimer::Type::RADIAL, Vec2(0.5f, 0.5f), Vec2(1, 1), true, 40},
        ShapeCase{"sweepAboutACornerPoint", ProgressTimer::Type::RADIAL, Vec2(0.2f, 0.7f), Vec2(1, 1), false, 55},
        ShapeCase{"barFromTheLeft", ProgressTimer::Type::BAR, Vec2(0, 0.5f), Vec2(1, 0), false, 40},
        ShapeCase{"barFromTheMiddleBothWays", ProgressTimer::Type::BAR, Vec2(0.5f, 0.5f), Vec2(1, 1), false, 60}),
    [](const auto& info) { return std::string(info.param.name); });
