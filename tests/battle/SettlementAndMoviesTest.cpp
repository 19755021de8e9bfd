/*
 * Checks three parts around a battle: how its settlement ends it, how skill animations are built
 * from picture sheets, and how a battle is opened by name. The settlement tests put the layer on a
 * running battle and press its OK button, with a win and with a loss. The animation tests write
 * small sheets into a temporary folder that is searched first, and then ask for the movie. The
 * last test feeds the entry for fights with bad and good arguments.
 */
#include "BattleStage.h"

#include "battle/GameMovie.h"
#include "core/GameEntries.h"
#include "platform/engine/EntryRegistry.h"
#include "platform/base/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/SpriteFrameCache.h"
#include "support/TestPictures.h"

using namespace qoru;

class BattleSettlement : public BattleStage {};

TEST_F(BattleSettlement, AWinGoesOnWithTheSectionAndTakesTheBattleAway) {
    int heard = 0;
    auto* listener = EventListenerCustom::create("attackOver", [&](EventCustom*) { ++heard; });
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    attackLayer* layer = open(1);
    ASSERT_NE(layer, nullptr);
    Scene* scene = stage.scene();
    // Halts the actions running on the battle layer, so that the fight does not go on while the
    // settlement is shown.
    layer->stopAllActions();
    // A stage won before, so no essence gift comes between.
    profile().player.attackVector.push_back(Value(1));
    // The last argument is the number of stars: 2 here is a win, and 0 in the next test is a loss.
    SettleMentLayer* won = SettleMentLayer::createSettleMentLayer(1, 2, 1, 2);
    layer->addChild(won, attackLayer::settlementZ, attackLayer::settlementTag);
    // A win shows its stars and rewards before the OK button appears, so it needs more time than
    // the 0.8 seconds of the loss below.
    stage.advance(4);
    ASSERT_TRUE(stage.tap(stage.findByName("btn_sure_m.png")));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(manager()->getNumOfStar(), 2);
    stage.frames(2);
    EXPECT_TRUE(scene->getChildren().empty()) << "the battle has gone with its settlement";
    // The callback refers to the local counter, and the battle's removal does not remove a
    // listener that has a fixed priority.
    Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
}

TEST_F(BattleSettlement, ALossReturnsToTheSectionListAndOffersTheTreatment) {
    attackLayer* layer = open(1);
    ASSERT_NE(layer, nullptr);
    layer->stopAllActions();
    // A marker value: a loss must leave the number of stars alone, so the 3 has to be there still
    // at the end.
    manager()->setNumOfStar(3);
    layer->addChild(SettleMentLayer::createSettleMentLayer(1, 2, 1, 0), attackLayer::settlementZ,
                    attackLayer::settlementTag);
    stage.advance(0.8f);
    ASSERT_TRUE(stage.tap(stage.findByName("btn_sure_m.png")));
    stage.frames(2);
    EXPECT_EQ(manager()->getNumOfStar(), 3);
    EXPECT_EQ(stage.scene()->getName(), "ChapterDetailsListLayer");
    EXPECT_NE(stage.findByName("needTreat"), nullptr) << "the list offers the treatment the loss asked for";
}

class SkillMovies : public BattleStage {
protected:
    // A sheet of the skill with the given number of frames, in a folder searched first.
    void sheetOf(int id, int frames) {
        ValueMap list;
        for (int k = 1; k <= frames; ++k)
            list["skill_" + std::to_string(id) + "_" + std::to_string(k) + ".png"] =
                Value(ValueMap{{"frame", Value("{{" + std::to_string(10 * (k - 1)) + ",0},{10,10}}")}});
        ValueMap sheet{
            {"frames", Value(list)},
            {"metadata", Value(ValueMap{{"format", Value(2)},
                                        {"textureFileName", Value("tSkill_" + std::to_string(id) + ".png")}})}};
        sheets.write("textures/tSkill_" + std::to_string(id) + ".plist", propertyListText(Value(sheet)));
        sheets.write("textures/tSkill_" + std::to_string(id) + ".png", pngBytes(10 * frames, 10));
    }
    void SetUp() override {
        BattleStage::SetUp();
        // The folder goes to the front of the search path while it is still empty. A sheet can
        // therefore be written at any time during a test and is found by the next lookup.
        FileUtils::getInstance()->addSearchPath(sheets.path(), true);
    }
    TestFolder sheets;
};

TEST_F(SkillMovies, TheFramesPlayInOrderATenthOfASecondEach) {
    // Twelve frames reach two-digit numbers. Sorted as text, skill_900_10 would come before
    // skill_900_2, so the loop below proves that the frames are ordered by number.
    sheetOf(900, 12);
    GameMovie* movies = manager()->getGameMovie();
    Animation* first = movies->getMovieWithId(900);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->getFrames().size(), 12u);
    // 12 frames of 0.1 seconds each give 1.2 seconds.
    EXPECT_FLOAT_EQ(first->getDuration(), 1.2f);
    EXPECT_EQ(first->getLoops(), 1u);
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(first->getFrames()[k - 1]->getSpriteFrame(),
                  cache->findSpriteFrame("skill_900_" + std::to_string(k) + ".png"));
    // A second call builds a new animation over the same frames.
    Animation* second = movies->getMovieWithId(900);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getFrames()[0]->getSpriteFrame(), first->getFrames()[0]->getSpriteFrame());
}

TEST_F(SkillMovies, ASheetWithoutFramesGivesAnEmptyAnimationAndALogLine) {
    // Has to exist before the movie is requested, because the line is written during that call.
    LogCapture log;
    Animation* none = manager()->getGameMovie()->getMovieWithId(901);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->getFrames().empty());
    EXPECT_TRUE(log.contains("tSkill_901"));
}

TEST_F(SkillMovies, ASheetThatHadNoFramesIsReadAgainOnTheNextCall) {
    GameMovie* movies = manager()->getGameMovie();
    // No sheet exists yet, so the first result is empty. That result must not be remembered, or
    // the five frames written next would never be found.
    ASSERT_TRUE(movies->getMovieWithId(902)->getFrames().empty());
    sheetOf(902, 5);
    Animation* later = movies->getMovieWithId(902);
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->getFrames().size(), 5u);
}

class FightEntry : public BattleStage {};

TEST_F(FightEntry, OpensTheBattleOfARowOrSaysWhyNot) {
    registerBattleEntries();
    EntryRegistry& entries = EntryRegistry::shared();
    ASSERT_TRUE(entries.has("fight"));
    // The refused calls are no argument, a word instead of a number, two arguments, and a number
    // without a row. The accepted call has three, and the last of them arrives as the section id.
    EXPECT_NE(entries.open("fight", {}), "");
    EXPECT_NE(entries.open("fight", {"one"}), "");
    EXPECT_NE(entries.open("fight", {"1", "2"}), "");
    EXPECT_NE(entries.open("fight", {"77"}), "") << "no such row";
    EXPECT_EQ(entries.open("fight", {"1", "1", "3"}), "");
    stage.frames(2);
    auto found = stage.collect([](Node* node) { return dynamic_cast<attackLayer*>(node) != nullptr; });
    ASSERT_EQ(found.size(), 1u);
    // The filter given to collect has already checked the type, so the static_cast is valid.
    EXPECT_EQ(static_cast<attackLayer*>(found[0])->getsectionId(), 3);
    entries.clear();
}
