/*
 * Checks the actions that move a node along a spline through control points. The fixture puts one
 * node on a running scene and lays out four points; the movement tests start an action, advance
 * the Stage and compare the position within 0.05. Three seconds over three segments put whole
 * seconds on the control points and 1.5 seconds in the middle of the second segment, where the
 * tension shows.
 */
#include <gtest/gtest.h>

#include "platform/engine/CardinalSpline.h"
#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

// Three segments of one second each through the corners of a square of 100.
class CardinalSplineTest : public testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        stage.run(scene);
        node = Node::create();
        scene->addChild(node);
        points = PointArray::create();
        points->addControlPoint(Vec2(0, 0));
        points->addControlPoint(Vec2(100, 0));
        points->addControlPoint(Vec2(100, 100));
        points->addControlPoint(Vec2(0, 100));
    }

    void expectAt(const Vec2& expected) {
        EXPECT_NEAR(node->getPositionX(), expected.x, 0.05f);
        EXPECT_NEAR(node->getPositionY(), expected.y, 0.05f);
    }

    Stage stage;
    Scene* scene = nullptr;
    Node* node = nullptr;
    PointArray* points = nullptr;
};

TEST_F(CardinalSplineTest, PassesThroughEachPointAtItsShareOfTheTimeAndCurvesBetween) {
    node->runAction(CardinalSplineTo::create(3, points, 0));
    stage.advance(1);
    expectAt(Vec2(100, 0));
    // Halfway along the middle segment the curve bulges outwards by an eighth of each tangent.
    stage.advance(0.5f);
    // The tangents are half the chord between each point's neighbours, (50, 50) and (-50, 50). An
    // eighth of their difference adds (12.5, 0) to the middle point (100, 50).
    expectAt(Vec2(112.5f, 50));
    stage.advance(0.5f);
    expectAt(Vec2(100, 100));
    stage.advance(1);
    expectAt(Vec2(0, 100));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(CardinalSplineTest, FullTensionDrawsStraightLines) {
    node->runAction(CardinalSplineTo::create(3, points, 1));
    stage.advance(1.5f);
    // Tension 1 shrinks the tangents to zero, which leaves the plain middle of (100, 0) and (100,
    // 100).
    expectAt(Vec2(100, 50));
}

TEST_F(CardinalSplineTest, ByMovesRelativeToTheStartAndItsReverseComesBack) {
    node->setPosition(10, 20);
    auto* there = CardinalSplineBy::create(3, points, 0);
    // Keeps the action alive after the node has finished with it, because reverse() is called on
    // it three seconds later.
    there->retain();
    node->runAction(there);
    stage.advance(1.5f);
    expectAt(Vec2(122.5f, 70));
    stage.advance(1.5f);
    expectAt(Vec2(10, 120));
    node->runAction(there->reverse());
    there->release();
    stage.advance(1.5f);
    // The way back passes the same bulge at half time and ends at (10, 20), where the first move
    // began.
    expectAt(Vec2(122.5f, 70));
    stage.advance(1.5f);
    expectAt(Vec2(10, 20));
}

TEST_F(CardinalSplineTest, CatmullRomIsTensionOneHalf) {
    auto* move = CatmullRomTo::create(3, points);
    EXPECT_FLOAT_EQ(move->getTension(), 0.5f);
    node->runAction(move);
    stage.advance(1.5f);
    // Tangents a quarter of the neighbours' chord: the bulge is half of tension 0's.
    expectAt(Vec2(106.25f, 50));
}

TEST_F(CardinalSplineTest, SplineWithoutPointsIsRefused) {
    // An empty list and a null one both give a null action, so a caller has to check before
    // running it.
    EXPECT_EQ(CardinalSplineTo::create(1, PointArray::create(), 0), nullptr);
    EXPECT_EQ(CardinalSplineBy::create(1, nullptr, 0), nullptr);
}

} // namespace
