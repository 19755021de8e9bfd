/*
 * Checks that an orbit action shows its turn by narrowing the node's scale by the cosine of its
 * angles. The fixture puts a card in a running scene, the tests run actions on it, and the stage's
 * clock moves them on.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Node.h"
#include "platform/engine/OrbitCamera.h"
#include "platform/engine/Scene.h"
#include "support/Stage.h"

using namespace qoru;

namespace {

class OrbitCameraTest : public testing::Test {
protected:
    void SetUp() override {
        scene = Scene::create();
        stage.run(scene);
        card = Node::create();
        // A scale other than 1 shows that the orbit multiplies the card's own scale and does not
        // replace it.
        card->setScale(0.8f);
        scene->addChild(card);
    }

    Stage stage;
    Scene* scene = nullptr;
    Node* card = nullptr;
};

// The two halves of a card flip: the side going out turns edge-on, the side coming in turns back flat.
TEST_F(OrbitCameraTest, HalfFlipsNarrowTheSideAndGiveItsScaleBackAtTheEnd) {
    auto* out = OrbitCamera::create(0.5f, 1, 0, 0, 90, 0, 0);
    // Keeps the action readable after it has finished, until the release below.
    out->retain();
    card->runAction(out);
    stage.advance(0.25f);
    // Halfway the angle is 45 degrees, so the width is 0.8 * 0.707, about 0.566.
    EXPECT_NEAR(card->getScaleX(), 0.8f * std::cos(static_cast<float>(M_PI) / 4), 1e-3f);
    EXPECT_FLOAT_EQ(card->getScaleY(), 0.8f);
    stage.advance(0.25f);
    EXPECT_FLOAT_EQ(out->getAngleZ(), 90);
    EXPECT_FLOAT_EQ(card->getScaleX(), 0.8f) << "the scale comes back when the swing ends";
    out->release();

    auto* in = OrbitCamera::create(0.5f, 1, 0, 270, 90, 0, 0);
    card->runAction(in);
    stage.frames(1);
    // One frame of 1/60 s turns 3 of the 90 degrees: the cosine of 273 is about 0.05.
    EXPECT_LT(card->getScaleX(), 0.1f) << "coming in from edge-on";
    stage.advance(0.5f);
    EXPECT_FLOAT_EQ(card->getScaleX(), 0.8f);
}

TEST_F(OrbitCameraTest, KeepsItsRadiusAndAnglesAndReversesFromTheEnd) {
    auto* swing = OrbitCamera::create(1, 2, 3, 10, 80, 5, 40);
    swing->retain();
    card->runAction(swing);
    stage.advance(0.5f);
    // Each start value is followed by its change, so halfway gives 2 + 3 / 2 = 3.5, 10 + 80 / 2 =
    // 50 and 5 + 40 / 2 = 25.
    EXPECT_NEAR(swing->getRadius(), 3.5f, 1e-3f);
    EXPECT_NEAR(swing->getAngleZ(), 50, 1e-3f);
    EXPECT_NEAR(swing->getAngleX(), 25, 1e-3f);
    EXPECT_NEAR(card->getScaleY(), 0.8f * std::cos(25 * static_cast<float>(M_PI) / 180), 1e-3f);

    OrbitCamera* back = swing->reverse();
    card->stopAllActions();
    card->runAction(back);
    stage.frames(1);
    // The reverse starts from the swing's full end, 10 + 80 = 90, though the swing was stopped at
    // 50.
    EXPECT_NEAR(back->getAngleZ(), 90 - 80.0f / 60, 1e-3f);
    swing->release();
}

} // namespace
