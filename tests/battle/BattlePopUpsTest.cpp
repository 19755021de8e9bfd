/*
 * Plays what follows a won battle, and the tutorial battle, on a test stage. The gift is reached
 * through settle() and pressOk(); a pick and the send button lead to the companion's event, then
 * to the level-up pop-up if the level rose, and then back to the road. Time must be advanced
 * between steps, because the pop-ups ignore early taps and the event opens after a delay. Checks
 * on the live profile show what was paid, and reloaded() shows what was saved.
 */
#include "BattleRoad.h"

#include "battle/guideAttackLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/Menu.h"
#include "platform/engine/MenuItem.h"
#include "story/EventLayer.h"

using namespace qoru;

// The essence gift and the level-up pop-up after a first clear of row 1 (which also raises the level from
// 1 to 2), reached through the settlement's OK.
class BattlePopUps : public BattleRoad {
protected:
    // Gives null when the settlement or its OK fails as well as when no gift follows, so callers
    // assert on the result before they tap.
    SendLiJHLayer* gift() {
        if (!settle(1, 3) || !pressOk())
            return nullptr;
        return stage.find<SendLiJHLayer>();
    }
    ValueMap record(const std::string& id) { return profile().getteammateWithId(id); }
    int stat(const std::string& id, const char* name) { return valueAt(record(id), name).asInt(); }
    void setStat(const std::string& id, const char* name, int value) {
        // record() hands back a copy, so the change counts only once the whole record is written
        // back.
        ValueMap changed = record(id);
        changed[name] = Value(value);
        profile().player.teammatesMap["teammate" + id] = Value(changed);
    }
    // Taps through the dialogue event on stage until it has gone, at most the given taps.
    void playEvent(int taps = 10) {
        // The cap on taps lets a test fail on its next check, rather than hang, when an event does
        // not close.
        for (int k = 0; k < taps && stage.find<EventLayer>(); ++k) {
            stage.tap(Vec2(320, 188));
            stage.advance(1);
        }
    }
};

TEST_F(BattlePopUps, TheGiftGoesToTheLastPickAndIsSavedBeforeTheEventPlays) {
    // Below the maximum, so that a gift of 30 blood can show in both numbers: 100 of 260 becomes
    // 130 of 290.
    setStat("4", "hp", 100);
    setStat("4", "maxHp", 260);
    SendLiJHLayer* shown = gift();
    ASSERT_NE(shown, nullptr);
    auto* send = dynamic_cast<MenuItem*>(stage.findByName("btn_sent.png"));
    ASSERT_NE(send, nullptr);
    EXPECT_FALSE(send->isEnabled());
    // The portraits stand from the left, a fifth of the width apart, and wait 1.5 s before they take a tap.
    Node* first = stage.findByName("companion_2");
    Node* second = stage.findByName("companion_4");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // On a screen 640 wide the step is 0.22 * 640 = 140.8, which puts the two at -211.2 and -70.4.
    EXPECT_FLOAT_EQ(first->getPosition().x, -1.5f * 0.22f * 640);
    EXPECT_FLOAT_EQ(second->getPosition().x, -0.5f * 0.22f * 640);
    // Tapped before the wait is over, so nothing may be picked yet.
    stage.tap(second);
    EXPECT_TRUE(shown->getCompanionID().isNull());
    stage.advance(1.6f);
    stage.tap(first);
    stage.tap(second);
    EXPECT_EQ(shown->getCompanionID().asInt(), 4);
    EXPECT_TRUE(send->isEnabled());
    // Noted before the gift, so the checks compare gains and do not depend on the companion's
    // starting stats.
    int attack = stat("4", "attack");
    int defense = stat("4", "defense");
    int crit = stat("4", "crit");
    int otherAttack = stat("2", "attack");
    stage.tap(send);
    // Row "41" of the goods table: blood 30, attack 5, defence 3, crit 1.
    EXPECT_EQ(stat("4", "maxHp"), 290);
    EXPECT_EQ(stat("4", "hp"), 130);
    EXPECT_EQ(stat("4", "attack"), attack + 5);
    EXPECT_EQ(stat("4", "defense"), defense + 3);
    EXPECT_EQ(stat("4", "crit"), crit + 1);
    EXPECT_EQ(stat("2", "attack"), otherAttack);
    // Reloaded before any more time passes: the gift must already be saved while the event has yet
    // to open.
    Player* saved = reloaded();
    EXPECT_EQ(valueAt(saved->getteammateWithId("4"), "maxHp").asInt(), 290);
    EXPECT_EQ(stage.find<EventLayer>(), nullptr);
    stage.advance(2.2f);
    auto* event = stage.find<EventLayer>();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->geteventId(), 401) << "companion 4's essence event";
    EXPECT_EQ(event->getLocalZOrder(), SendLiJHLayer::eventZ);
}

TEST_F(BattlePopUps, AFallenCompanionGainsMaximumHitPointsOnlyAndStaysFallen) {
    setStat("2", "death", 1);
    setStat("2", "hp", 0);
    SendLiJHLayer* shown = gift();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(stage.findByPicture("portrait/fightportrait_2_2.png"), nullptr);
    int maxHp = stat("2", "maxHp");
    stage.advance(1.6f);
    stage.tap(stage.findByName("companion_2"));
    stage.tap(stage.findByName("btn_sent.png"));
    EXPECT_EQ(stat("2", "maxHp"), maxHp + 30);
    // The 30 blood raises only the maximum; adding it here would leave a companion marked as
    // fallen with hit points.
    EXPECT_EQ(stat("2", "hp"), 0);
    EXPECT_EQ(stat("2", "death"), 1);
}

TEST_F(BattlePopUps, AfterTheEventTheLevelUpPopUpPaysTheLevelsGiftsAndItsTapGoesOn) {
    SendLiJHLayer* shown = gift();
    ASSERT_NE(shown, nullptr);
    // Noted after the settlement, so the 500 checked below is the level's gift alone.
    int gold = profile().forever.gold.asInt();
    stage.advance(1.6f);
    stage.tap(stage.findByName("companion_4"));
    stage.tap(stage.findByName("btn_sent.png"));
    stage.advance(2.2f);
    playEvent();
    EXPECT_EQ(stage.find<EventLayer>(), nullptr);
    auto* levelUp = stage.find<LevelUpLayer>();
    ASSERT_NE(levelUp, nullptr);
    // One above the gift layer, so it is drawn over it.
    EXPECT_EQ(levelUp->getLocalZOrder(), shown->getLocalZOrder() + 1);
    EXPECT_EQ(over, 0);
    EXPECT_TRUE(stage.showsText("等级1\t\t\t等级2"));
    // Level 2 takes the gifts under "1": 500 gold and 10 stamina, paid and saved as it opens.
    EXPECT_EQ(profile().forever.gold.asInt(), gold + 500);
    EXPECT_EQ(reloaded()->forever.gold.asInt(), gold + 500);
    EXPECT_NE(stage.findByName("gift_39"), nullptr);
    // A tap in the first second does nothing; the next one posts "attackOver" once and takes the battle.
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(over, 0);
    stage.advance(1);
    stage.tap(Vec2(320, 480));
    stage.tap(Vec2(320, 480));
    EXPECT_EQ(over, 1);
    EXPECT_TRUE(battleGone());
}

TEST_F(BattlePopUps, WithoutALevelRiseTheEventsEndGoesOnWithTheSection) {
    // Set before the settlement, which works out the level: with 500 experience at level 5 the
    // clear raises nothing, and the event's end must finish the battle by itself.
    profile().player.exp = Value(500);
    profile().player.level = Value(5);
    SendLiJHLayer* shown = gift();
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->getIsLevelUp());
    stage.advance(1.6f);
    stage.tap(stage.findByName("companion_4"));
    stage.tap(stage.findByName("btn_sent.png"));
    stage.advance(2.2f);
    playEvent();
    EXPECT_EQ(stage.find<LevelUpLayer>(), nullptr);
    EXPECT_EQ(over, 1);
    EXPECT_TRUE(battleGone());
}

TEST_F(BattlePopUps, ACompanionWithoutAnEssenceEventDoesNotHoldTheRoad) {
    // Leaves companion 4 with no event to play. No level rises here either, so the missing event
    // is the only thing that could keep the battle from ending.
    manager()->otherEventMap.erase("4");
    profile().player.exp = Value(500);
    profile().player.level = Value(5);
    SendLiJHLayer* shown = gift();
    ASSERT_NE(shown, nullptr);
    stage.advance(1.6f);
    stage.tap(stage.findByName("companion_4"));
    stage.tap(stage.findByName("btn_sent.png"));
    LogCapture log;
    stage.advance(2.2f);
    EXPECT_TRUE(log.contains("no essence event"));
    EXPECT_EQ(over, 1);
    EXPECT_TRUE(battleGone());
}

// The two glows pulse over the screen at its centre, between the title and the hint above and the caption
// and the portraits below, and leave them all clear through a whole pulse of the title.
TEST_F(BattlePopUps, TheGlowsVeilNeitherTheTitleAndWordsNorTheCompanionCards) {
    ASSERT_NE(gift(), nullptr);
    stage.advance(1.6f);
    stage.tap(stage.findByName("companion_2"));
    std::vector<Node*> glows = {stage.findByPicture("storymovie/pic_light_1.png"),
                                stage.findByPicture("storymovie/pic_light_2.png")};
    std::vector<Node*> clear = {stage.findByPicture("img_lljh.png"), stage.findByPicture("point_s_lljh.png"),
                                stage.findByPicture("w_lljh.png"),   stage.findByName("companion_2"),
                                stage.findByName("companion_4"),     stage.findByName("fightportrait_kuang.png")};
    for (Node* node : glows)
        ASSERT_NE(node, nullptr);
    for (Node* node : clear)
        ASSERT_NE(node, nullptr);
    // The title and the glows change size as they pulse, so the boxes are compared at eight
    // moments from 0 to 0.7 s, not just once.
    for (int step = 0; step < 8; ++step) {
        for (Node* glow : glows)
            for (Node* node : clear)
                EXPECT_FALSE(Stage::boxOf(glow).intersectsRect(Stage::boxOf(node)))
                    << node->getName() << " under " << static_cast<Sprite*>(glow)->getPictureName();
        stage.advance(0.1f);
    }
}

TEST(LevelGifts, LevelsShareTenEntriesInACycle) {
    // The cases fit (level + 8) % 10 + 1: level 2 gives 1, level 11 gives 10, and level 12 starts
    // again at 1. Level 1 gives 10, not 0, so the key stays within 1 to 10.
    const std::pair<int, int> cases[] = {{2, 1}, {10, 9}, {11, 10}, {12, 1}, {21, 10}, {1, 10}};
    for (auto [level, key] : cases)
        EXPECT_EQ(LevelUpLayer::giftKeyForLevel(level), key) << level;
}

TEST_F(BattlePopUps, AJumpOfSeveralLevelsShowsOneStepAndPaysTheLastLevelsGifts) {
    // With 1 already in this list, OK opens the level-up pop-up at once, with no gift to send
    // first.
    profile().player.attackVector.push_back(Value(1));
    // Experience well ahead of the stored level, so one settlement lifts it from 2 to 4. The
    // pop-up then shows 3 to 4, the last step, and not 2 to 4.
    profile().player.exp = Value(230);
    profile().player.level = Value(2);
    int diamonds = profile().forever.diamond.asInt();
    ASSERT_NE(settle(1, 3), nullptr);
    EXPECT_EQ(profile().player.level.asInt(), 4);
    ASSERT_TRUE(pressOk());
    ASSERT_NE(stage.find<LevelUpLayer>(), nullptr);
    EXPECT_TRUE(stage.showsText("等级3\t\t\t等级4"));
    // Level 4 takes the gifts under "3": 1000 gold and one item 12 in the bag; no diamonds of level 3.
    EXPECT_EQ(valueAt(profile().forever.bagMap, "12").asInt(), 1);
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds);
}

class TutorialBattle : public BattleRoad {
protected:
    void SetUp() override {
        BattleRoad::SetUp();
        // Guide mode must be on before the scene is created, because a companion card takes its
        // tutorial form at creation. The hit points are noted first too, to show later that the
        // staged defeat leaves the record alone.
        manager()->setisGuide(true);
        profile().saveProfile();
        hp = storedHp("4");
        stage.run(guideAttackLayer::createScene());
    }
    guideAttackLayer* tutorial() { return stage.find<guideAttackLayer>(); }
    void playEvent(int taps = 10) {
        for (int k = 0; k < taps && stage.find<EventLayer>(); ++k) {
            stage.tap(Vec2(320, 188));
            stage.advance(1);
        }
    }
    int hp = 0;
};

TEST_F(TutorialBattle, TheMonsterStrikesTheCompanionDownThenARescuerComesAndTheHubFollowsInGuideMode) {
    ASSERT_NE(tutorial(), nullptr);
    EXPECT_EQ(stage.findByName("btn_skip.png"), nullptr) << "no ending reached yet";
    EXPECT_NE(stage.findByTag(guideAttackLayer::monsterTag), nullptr);
    // Still before the strike: the card stands and no event is open. Three seconds later the card
    // is gone and event 3 has begun.
    stage.advance(0.9f);
    EXPECT_TRUE(tutorial()->getCard()->isVisible());
    EXPECT_EQ(stage.find<EventLayer>(), nullptr);
    stage.advance(3);
    EXPECT_FALSE(tutorial()->getCard()->isVisible()) << "struck down by the skill";
    auto* first = stage.find<EventLayer>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->geteventId(), 3);
    EXPECT_EQ(first->getLocalZOrder(), guideAttackLayer::eventZ);
    // The end of event 3 takes the monster away and brings in the rescuer; event 4 opens after a
    // further wait, and its end leads to the hub.
    playEvent();
    EXPECT_EQ(stage.findByTag(guideAttackLayer::monsterTag), nullptr);
    EXPECT_NE(stage.findByName("character_105.png"), nullptr);
    stage.advance(1.2f);
    auto* second = stage.find<EventLayer>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->geteventId(), 4);
    playEvent();
    // Gives the change of scene two frames to take hold.
    stage.frames(2);
    EXPECT_EQ(stage.scene()->getName(), "MainLayer");
    // Playing to the end keeps guide mode on for the hub, whereas skipping turns it off.
    EXPECT_TRUE(manager()->getisGuide());
    EXPECT_FALSE(manager()->getInitedNowPower());
    EXPECT_EQ(storedHp("4"), hp);
    EXPECT_EQ(storedDeath("4"), 0);
    EXPECT_EQ(valueAt(reloaded()->getteammateWithId("4"), "hp").asInt(), hp);
}

TEST_F(TutorialBattle, APlayerWhoReachedAnEndingCanSkipIt) {
    profile().forever.limitPower = Value(60);
    // The scene from SetUp was built without an ending reached and has no skip button, so it is
    // made again after limitPower is set.
    stage.run(guideAttackLayer::createScene());
    ASSERT_TRUE(stage.tapPicture("btn_skip.png"));
    stage.frames(2);
    EXPECT_EQ(stage.scene()->getName(), "MainLayer");
    EXPECT_FALSE(manager()->getisGuide());
    EXPECT_TRUE(manager()->getInitedNowPower());
    // The test never saves the 60 itself, so finding it in the reloaded profile shows that it was
    // saved on the way to the hub.
    EXPECT_EQ(reloaded()->forever.limitPower.asInt(), 60);
}
