/*
 * Opens minigames through the shared entry registry and checks which scene the director then runs.
 * The fixture empties the registry, adds what registerMinigameEntries() provides and empties it
 * again afterwards. An empty string from open() counts as success. runningName() runs one frame
 * before it looks, so a scene handed to the director by open() has become the running one.
 */
#include "MinigameStage.h"
#include "core/GameEntries.h"
#include "minigames/DiceGame.h"
#include "minigames/LinkLayer.h"
#include "platform/engine/EntryRegistry.h"

using namespace qoru;

namespace {

class MinigameEntriesTest : public MinigameStage {
protected:
    void SetUp() override {
        MinigameStage::SetUp();
        // The registry outlives a single test, so entries left by earlier ones have to go before
        // the registration.
        EntryRegistry::shared().clear();
        registerMinigameEntries();
    }
    void TearDown() override {
        EntryRegistry::shared().clear();
        MinigameStage::TearDown();
    }
};

TEST_F(MinigameEntriesTest, OpenTheMenuAndEachGameInPracticeOrAsAStoryStep) {
    EXPECT_EQ(EntryRegistry::shared().open("practice", {}), "");
    EXPECT_EQ(runningName(), "PracticeLayer");

    EXPECT_EQ(EntryRegistry::shared().open("dice", {"free"}), "");
    EXPECT_EQ(runningName(), "DiceGame");
    EXPECT_TRUE(stage.find<DiceGame>()->isFreeRoll());
    EXPECT_FALSE(stage.find<DiceGame>()->isStoryMode());

    EXPECT_EQ(EntryRegistry::shared().open("dice", {"story"}), "");
    // As a story step the game is no scene of its own but a node inside StoryStep, so it has to be
    // searched for on the stage.
    EXPECT_EQ(runningName(), "StoryStep");
    EXPECT_TRUE(stage.find<DiceGame>()->isStoryMode());
    EXPECT_EQ(stage.find<DiceGame>()->getLocalZOrder(), 100);

    EXPECT_EQ(EntryRegistry::shared().open("link", {}), "");
    EXPECT_EQ(runningName(), "LinkLayer");
    EXPECT_EQ(EntryRegistry::shared().open("link", {"story"}), "");
    EXPECT_EQ(runningName(), "StoryStep");
    EXPECT_NE(stage.find<LinkLayer>(), nullptr);

    const std::vector<std::pair<std::string, std::string>> games = {
        {"cards", "FlopGameLayer"}, {"tiles", "WhiteBlockGame"}, {"fruit", "GameScene"}, {"treat", "WhackAMole"}};
    for (const auto& [entry, scene] : games) {
        // The entry name is added to both messages because a failure in the loop would not
        // otherwise tell which game it was.
        EXPECT_EQ(EntryRegistry::shared().open(entry, {}), "") << entry;
        EXPECT_EQ(runningName(), scene) << entry;
    }
}

} // namespace
