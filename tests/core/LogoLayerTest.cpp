/*
 * Runs the logo scene on a stage whose time is moved by hand, and looks just before and just after
 * two seconds, at 1.9 and 2.1, for the change of scene.
 */
#include "core/LogoLayer.h"

#include "GameStart.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"

using namespace qoru;

namespace {

class LogoLayerTest : public GameStart {};

TEST_F(LogoLayerTest, ShowsTheLogoThenOpensTheMovieTwoSecondsLater) {
    stage.run(LogoLayer::createScene());
    Node* logo = stage.findByPicture("startLogo.jpg");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getPosition(), Vec2(320, 480));
    stage.advance(1.9f);
    EXPECT_NE(stage.findByName("LogoLayer"), nullptr);
    stage.advance(0.2f);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "startMovieScene");
}

} // namespace
