/*
 * Opens screens by name through the shared entry registry and checks which screen then runs and
 * how the guide flag stands. The registry outlives a single test, so the fixture empties it on
 * both sides and registers the entries afresh. One test goes through four entries in a single
 * session, each starting from what the one before left; the other skips the prologue from the
 * title.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenStage.h"
#include "core/GameEntries.h"
#include "platform/engine/EntryRegistry.h"
#include "screens/MainLayer.h"
#include "screens/SetName.h"
#include "screens/StartGame.h"
#include "story/EventLayer.h"

using namespace qoru;

namespace {

class Entries : public ScreenStage {
protected:
    void SetUp() override {
        ScreenStage::SetUp();
        EntryRegistry::shared().clear();
        registerScreenEntries();
    }
    void TearDown() override {
        EntryRegistry::shared().clear();
        // The naming scene hook is static too and would otherwise reach the tests that follow.
        EventLayer::setNamingScene(nullptr);
        ScreenStage::TearDown();
    }
    // Gives back the registry's refusal, empty when the entry opened, after two frames in which
    // the new scene can take over.
    std::string open(const std::string& name, const std::vector<std::string>& arguments = {}) {
        std::string refused = EntryRegistry::shared().open(name, arguments);
        stage.frames(2);
        return refused;
    }
};

TEST_F(Entries, OpenTheTitleTheNamingTheHubAndTheSettings) {
    stage.run(Scene::create());
    EXPECT_EQ(open("title"), "");
    ASSERT_NE(screen<StartGame>("StartGame"), nullptr);
    EXPECT_FALSE(screen<StartGame>("StartGame")->isAnimated());

    EXPECT_EQ(open("naming", {"guide"}), "");
    ASSERT_NE(screen<SetName>("SetName"), nullptr);
    EXPECT_TRUE(manager()->getisGuide());
    EXPECT_NE(screen<SetName>("SetName")->getEditBox(), nullptr);

    // The new game in memory stays: the hub of its guided road, not the saved game.
    profile().player.name = Value("若雪");
    EXPECT_EQ(open("hub", {"guide"}), "");
    ASSERT_NE(screen<MainLayer>("MainLayer"), nullptr);
    EXPECT_NE(stage.findByName("guideLayer"), nullptr);
    EXPECT_EQ(profile().player.name.asString(), "若雪");

    EXPECT_EQ(open("settings"), "");
    // Opened without the "guide" argument, the settings end the guide mode that the hub entry had
    // on.
    EXPECT_FALSE(manager()->getisGuide());
    EXPECT_NE(stage.findByName("SetLayer"), nullptr);
}

TEST_F(Entries, TheGuideSkipOfThePrologueFindsTheNamingScene) {
    manager()->setisGuide(true);
    profile().newGameFile();
    profile().forever.limitPower = Value(60);
    stage.run(Scene::create());
    open("title");
    auto* title = screen<StartGame>("StartGame");
    ASSERT_NE(title, nullptr);
    EventLayer* prologue = manager()->addEvent(title, 98, 100, true);
    ASSERT_NE(prologue, nullptr);
    // The test sets no naming scene itself, so the skip depends on what the fixture's setup has
    // registered.
    prologue->skipGuideEvent();
    stage.frames(2);
    ASSERT_NE(screen<SetName>("SetName"), nullptr);
    EXPECT_NE(screen<SetName>("SetName")->getEditBox(), nullptr);
}

} // namespace
