/*
 * Opens the companion details screen over a list of owned companions and checks what it shows, how
 * its pages turn and how it closes. Each test first sets the records and greetings, because the
 * layer reads them when it opens; a greeting event holds the board back until it has played. After
 * that, taps and drags go through the stage, and time has to be advanced before fades, glides and
 * count-ups reach their end values. Many tests remove the greeting or play it past first, so that
 * the board and its buttons are there to be examined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CompanionStage.h"
#include "platform/engine/Label.h"
#include "platform/engine/Layer.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/TableView.h"

using namespace qoru;

namespace {

class CompanionDetailsScreen : public CompanionStage {
protected:
    // Gives "?" when the board has no such child or the child is not a Label, so a missing text
    // fails its comparison with a readable value instead of crashing the test.
    static std::string text(CompanionDetailsLayer* details, int tag) {
        auto* label = dynamic_cast<Label*>(details->getDetailsBoard()->getChildByTag(tag));
        return label ? label->getString() : "?";
    }
    // The length is compared first because the subtraction is unsigned: for a text shorter than
    // the ending it would wrap around and compare would throw.
    static bool endsWith(const std::string& text, const std::string& end) {
        return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    }
    // Looks the button up again on each call, and gives null both for an unknown name and for a
    // node that is no MenuItem.
    MenuItem* item(const std::string& name) { return dynamic_cast<MenuItem*>(stage.findByName(name)); }
};

TEST_F(CompanionDetailsScreen, TheGreetingPlaysFirstAndTheBoardShowsWhenItEnds) {
    own({2, 4});
    CompanionDetailsLayer* details = openDetails(2);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->getFirstEventID(), 331);
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 331);
    // The board and the button menu already exist while the greeting plays; they are only hidden.
    // That is why they can be asked for their visibility here without a null check.
    EXPECT_FALSE(details->getIsDetailsBoardShow());
    EXPECT_FALSE(details->getDetailsBoard()->isVisible());
    EXPECT_FALSE(details->getButtonMenu()->isVisible());

    ASSERT_TRUE(playEvents());
    stage.advance(0.2f);
    EXPECT_TRUE(details->getIsDetailsBoardShow());
    EXPECT_TRUE(details->getDetailsBoard()->isVisible());
    EXPECT_TRUE(details->getButtonMenu()->isVisible());
    EXPECT_EQ(text(details, CompanionDetailsLayer::levelTag), "1");
    EXPECT_EQ(text(details, CompanionDetailsLayer::hpTag), "300/300");
    EXPECT_EQ(text(details, CompanionDetailsLayer::attackTag), "40");
    EXPECT_EQ(text(details, CompanionDetailsLayer::defenseTag), "20");
    // The percent sign is the full-width ％, here and in the affection text, so an ASCII % would
    // not match.
    EXPECT_EQ(text(details, CompanionDetailsLayer::critTag), "10％");
    EXPECT_EQ(text(details, CompanionDetailsLayer::likeTag), "0％");
    EXPECT_NE(stage.findByPicture("zh-cn/companion/arttrait_dn_2.png"), nullptr);
    stage.advance(1.5f);
    // The pages' companions are tagged with their page index, not their id: tag 1 is the second
    // page, companion 4 here.
    EXPECT_NE(details->getPageView()->getContainer()->getChildByTag(1), nullptr) << "every page has its companion";
}

TEST_F(CompanionDetailsScreen, ACompanionWithoutGreetingsShowsItsBoardAtOnce) {
    // Having no greeting comes in two forms, no entry at all and an entry with an empty list, and
    // both have to leave the first event at 0 and skip the wait.
    for (const Value& greetings : {Value(), Value(ValueVector{})}) {
        own({2});
        if (greetings.isNull())
            manager()->stateEventMap.erase("2");
        else
            manager()->stateEventMap["2"] = greetings;
        CompanionDetailsLayer* details = openDetails(2);
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->getFirstEventID(), 0);
        EXPECT_EQ(event(), nullptr);
        EXPECT_TRUE(details->getIsDetailsBoardShow());
        EXPECT_TRUE(details->getButtonMenu()->isVisible());
    }
}

TEST_F(CompanionDetailsScreen, AGreetingWhoseScriptIsMissingShowsTheBoardAtOnce) {
    own({2});
    // The list is not empty, so there is a greeting to try, but event 99999 has no script. The
    // board must not wait for an end that would never come.
    manager()->stateEventMap["2"] = Value(ValueVector{Value(99999)});
    CompanionDetailsLayer* details = openDetails(2);
    ASSERT_NE(details, nullptr);
    stage.advance(0.3f);
    EXPECT_TRUE(details->getIsDetailsBoardShow());
}

TEST_F(CompanionDetailsScreen, HeartsShowTheAffectionOnePerTenPoints) {
    struct Case {
        int like;
        int hearts;
        float lastWidth;
        std::string label;
    };
    // The count is like / 10 + 1, and the last heart is cut to the remainder. 35 gives three whole
    // hearts and a fourth 13 wide for the 5 points left; 0 and 120 leave no remainder, so their
    // last heart is there with width 0.
    for (const Case& c : {Case{0, 1, 0, "0％"}, Case{35, 4, 13, "35％"}, Case{120, 13, 0, "120％"}}) {
        own({2});
        set(2, "like", c.like);
        manager()->stateEventMap.erase("2");
        CompanionDetailsLayer* details = openDetails(2);
        Node* hearts = details->getDetailsBoard()->getChildByTag(CompanionDetailsLayer::heartsTag);
        ASSERT_NE(hearts, nullptr);
        ASSERT_EQ(hearts->getChildrenCount(), static_cast<size_t>(c.hearts)) << c.like;
        for (size_t i = 0; i < hearts->getChildrenCount(); ++i) {
            auto* heart = dynamic_cast<Sprite*>(hearts->getChildren()[i]);
            // Hearts stand 32 points apart from x = 9, so the fourth is at 9 + 3 * 32 = 105.
            EXPECT_FLOAT_EQ(heart->getPositionX(), 9.0f + 32.0f * static_cast<float>(i)) << c.like;
            // The first ten hearts use the plain picture; from index 10, the part above 100
            // points, the other picture takes over.
            EXPECT_TRUE(endsWith(heart->getPictureName(), i < 10 ? "mark_heart.png" : "mark_hearthigh.png"))
                << c.like << " heart " << i;
        }
        auto* last = dynamic_cast<Sprite*>(hearts->getChildren().back());
        EXPECT_FLOAT_EQ(last->getTextureRect().size.width, c.lastWidth) << c.like;
        EXPECT_EQ(text(details, CompanionDetailsLayer::likeTag), c.label);
    }
}

TEST_F(CompanionDetailsScreen, TheHitPointBarTakesItsColourFromThePercentage) {
    // The rows sit on the borders of the colours: 49 percent still has bar 3, 50 is the first with
    // bar 2, and 80 already has bar 1.
    struct Case {
        int hp;
        int maxHp;
        std::string bar;
        float percent;
    };
    // A companion whose maximum is 0 shows an empty bar instead of dividing by it.
    for (const Case& c : {Case{49, 100, "date_bar_3.png", 49}, Case{50, 100, "date_bar_2.png", 50},
                          Case{80, 100, "date_bar_1.png", 80}, Case{0, 0, "date_bar_3.png", 0}}) {
        own({2});
        set(2, "hp", c.hp);
        set(2, "maxHp", c.maxHp);
        manager()->stateEventMap.erase("2");
        CompanionDetailsLayer* details = openDetails(2);
        auto* bar =
            dynamic_cast<ProgressTimer*>(details->getDetailsBoard()->getChildByTag(CompanionDetailsLayer::hpBarTag));
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(endsWith(bar->getSprite()->getPictureName(), c.bar)) << c.hp << "/" << c.maxHp;
        EXPECT_FLOAT_EQ(bar->getPercentage(), c.percent);
        EXPECT_EQ(text(details, CompanionDetailsLayer::hpTag), std::to_string(c.hp) + "/" + std::to_string(c.maxHp));
        // The count-up sets the bar by a path of its own, separate from the one that built the
        // board, so the 0/0 row has to pass through it as well.
        details->updateCompanionMessage(CompanionDetailsLayer::hpTag, c.hp);
        EXPECT_FLOAT_EQ(bar->getPercentage(), c.percent) << "the count-up's bar guards the maximum too";
    }
}

TEST_F(CompanionDetailsScreen, ThePageButtonsTurnThePagesAndFollowTheEnds) {
    // The companions are given out of order on purpose: the pages go by rising id, 2, 4, 5, so
    // companion 2 is on the first page and 5 on the last.
    own({5, 2, 4});
    CompanionDetailsLayer* details = openDetailsPastGreeting(2);
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(item("lastPage")->isVisible()) << "the first page has no left button";
    EXPECT_TRUE(item("nextPage")->isVisible());

    ASSERT_TRUE(stage.tap(item("nextPage")));
    // Counts the nodes of that name in the whole stage. It is used right after the tap, before
    // time moves on, since only then do the old and the new board stand side by side.
    auto named = [this](const std::string& name) {
        return stage.collect([&name](Node* node) { return node->getName() == name; }).size();
    };
    EXPECT_EQ(named("detailsBoard"), 2U) << "the old board fading out and one new board";
    EXPECT_EQ(named("namePlate"), 2U);
    stage.advance(1);
    EXPECT_EQ(details->getPageIndex(), 1);
    EXPECT_EQ(details->currentCompanionId(), 4);
    EXPECT_TRUE(item("lastPage")->isVisible());
    EXPECT_TRUE(item("nextPage")->isEnabled());
    EXPECT_NE(stage.findByPicture("zh-cn/companion/w_data_4.png"), nullptr);
    EXPECT_EQ(stage.findByPicture("zh-cn/companion/w_data_2.png"), nullptr) << "the old board has gone";

    // A swipe to the left turns to the last page.
    stage.drag(Vec2(500, 700), Vec2(200, 700), 6);
    stage.advance(1);
    EXPECT_EQ(details->currentCompanionId(), 5);
    EXPECT_FALSE(item("nextPage")->isVisible());
    EXPECT_NE(stage.findByPicture("zh-cn/companion/w_data_5.png"), nullptr);
    EXPECT_NE(stage.findByPicture("zh-cn/companion/arttrait_dn_5.png"), nullptr);

    // A short swipe goes back to the page it was on and fades the board in again.
    stage.drag(Vec2(300, 700), Vec2(330, 700), 3);
    stage.advance(1);
    EXPECT_EQ(details->currentCompanionId(), 5);
    EXPECT_EQ(details->getDetailsBoard()->getOpacity(), 255);
}

TEST_F(CompanionDetailsScreen, ThePageButtonDuringASwipesGlideShowsTheBoardOfThePageItTurnsTo) {
    own({2, 4, 5});
    CompanionDetailsLayer* details = openDetailsPastGreeting(4);
    ASSERT_NE(details, nullptr);
    ASSERT_EQ(details->getPageIndex(), 1);

    // A swipe back towards the first page, and the next-page button while the view still glides.
    stage.drag(Vec2(200, 700), Vec2(500, 700), 6);
    // Two frames are enough to start the glide but not to finish it. With a longer wait the view
    // would have settled, and the tap would test an ordinary page turn.
    stage.frames(2);
    ASSERT_TRUE(details->getPageView()->isLocked()) << "the glide is under way";
    ASSERT_TRUE(stage.tap(item("nextPage")));
    stage.advance(1);
    // The swipe was heading for page 0, so the next page from there is page 1 again, companion 4.
    // The board and the art must both belong to that page, with nothing left of companion 2, which
    // the glide was bound for.
    EXPECT_EQ(details->currentCompanionId(), 4);
    EXPECT_NE(stage.findByPicture("zh-cn/companion/w_data_4.png"), nullptr);
    EXPECT_EQ(stage.findByPicture("zh-cn/companion/w_data_2.png"), nullptr);
    EXPECT_NE(stage.findByPicture("zh-cn/companion/arttrait_dn_4.png"), nullptr);
}

TEST_F(CompanionDetailsScreen, WithOneCompanionBothPageButtonsAreHidden) {
    own({4});
    openDetailsPastGreeting(4);
    // A single page is the first and the last at once, so both end rules apply together.
    EXPECT_FALSE(item("lastPage")->isVisible());
    EXPECT_FALSE(item("nextPage")->isVisible());
}

TEST_F(CompanionDetailsScreen, BackReloadsTheListWithoutTheSlide) {
    own({2, 4});
    CompanionDetailsLayer* details = openDetailsPastGreeting(2);
    auto* list = dynamic_cast<CompanionList*>(details->getParent());
    ASSERT_NE(list, nullptr);
    // Set by hand so that the cleared flag below can only come from the way back. The level is
    // likewise changed behind the list, whose rows show 4 only if they are built anew.
    list->setIsScrolled(true);
    set(2, "level", 4);
    ASSERT_TRUE(stage.tap(item("back")));
    stage.frames(1);
    EXPECT_EQ(stage.find<CompanionDetailsLayer>(), nullptr);
    EXPECT_FALSE(list->getIsScrolled());
    EXPECT_TRUE(stage.showsText("等级:4")) << "the reloaded rows read the records again";
}

TEST_F(CompanionDetailsScreen, BackOverAnotherScreenOnlyCloses) {
    own({2});
    // Without a greeting no event lies over the screen, and the back button can be tapped after
    // one frame.
    manager()->stateEventMap.erase("2");
    Scene* scene = Scene::create();
    Layer* host = Layer::create();
    scene->addChild(host);
    stage.run(scene);
    // The parent here is a plain Layer and not a CompanionList, so the back button finds no list
    // to reload and must still remove the details.
    host->addChild(CompanionDetailsLayer::createCompanionDetailsLayer(2), 10);
    stage.frames(1);
    ASSERT_TRUE(stage.tap(item("back")));
    stage.frames(1);
    EXPECT_EQ(stage.find<CompanionDetailsLayer>(), nullptr);
}

TEST_F(CompanionDetailsScreen, ACompanionWhoIsNotThePlayersOpensNothing) {
    own({2});
    // Companion 9 has no record among the player's, and the factory answers with null, which
    // callers have to check before adding the layer.
    EXPECT_EQ(CompanionDetailsLayer::createCompanionDetailsLayer(9), nullptr);
}

TEST_F(CompanionDetailsScreen, TheClothGiftWaitsForFullAffection) {
    own({2});
    set(2, "like", 119);
    CompanionDetailsLayer* details = openDetailsPastGreeting(2);
    auto* cloth = dynamic_cast<MenuItemSprite*>(stage.findByName("clothGift"));
    ASSERT_NE(cloth, nullptr);
    // Grey does not mean disabled: the button still takes the tap and answers with the hint, which
    // has gone again after about two seconds, and no cloth is given.
    EXPECT_TRUE(dynamic_cast<Sprite*>(cloth->getNormalImage())->isGray());
    ASSERT_TRUE(stage.tap(cloth));
    stage.advance(0.4f);
    EXPECT_TRUE(stage.showsText("好感度满后，萧景琰有礼物相赠"));
    stage.advance(2);
    EXPECT_EQ(stage.findByName("clothHint"), nullptr);
    EXPECT_FALSE(VeyClass::containsValueVector(profile().forever.clothesArray, Value(30)));

    // A gift past 119 un-grays the button while the affection counts up.
    profile().teammateAttributeWithId("2", "like", 1);
    details->updateCompanionMessage(CompanionDetailsLayer::likeTag, 120);
    EXPECT_FALSE(dynamic_cast<Sprite*>(cloth->getNormalImage())->isGray());
    EXPECT_GT(cloth->getNumberOfRunningActions(), 0u) << "it pulses";
    stage.advance(3);
    EXPECT_EQ(text(details, CompanionDetailsLayer::likeTag), "120％");

    // With full affection the same tap starts event 358, removes the button and gives cloth 30.
    // The clothes are read from the reloaded save, which shows that the gift was stored and not
    // just held in memory.
    ASSERT_TRUE(stage.tap(cloth));
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 358);
    EXPECT_EQ(stage.findByName("clothGift"), nullptr);
    EXPECT_TRUE(VeyClass::containsValueVector(reloaded()->forever.clothesArray, Value(30)));
}

TEST_F(CompanionDetailsScreen, AnOwnedClothOrACompanionWithoutOneHasNoClothButton) {
    own({2, 7});
    // Cloth 30 is the gift of companion 2; owning it already leaves nothing to give, so no button
    // is made.
    profile().addGoods(30, 1);
    manager()->stateEventMap.clear();
    openDetails(2);
    EXPECT_EQ(stage.findByName("clothGift"), nullptr);
    CompanionDetailsLayer* seventh = openDetails(7);
    ASSERT_NE(seventh, nullptr);
    EXPECT_EQ(stage.findByName("clothGift"), nullptr) << "companion 7 has no special cloth";
}

TEST_F(CompanionDetailsScreen, TappingTheCompanionShowsHeartsFromAffection100) {
    // 99 and 100 are the two sides of the border: the press shrinks the companion and plays sound
    // 37 for both, but the heart particles appear only at 100.
    for (int like : {99, 100}) {
        own({2});
        set(2, "like", like);
        manager()->stateEventMap.erase("2");
        CompanionDetailsLayer* details = openDetails(2);
        Sprite* companion = dynamic_cast<Sprite*>(details->getPageView()->getContainer()->getChildByTag(0));
        ASSERT_NE(companion, nullptr);
        // Opening the screen may have played sounds of its own; clearing them leaves only those of
        // this touch to compare.
        SimpleAudioEngine::getInstance()->clearCalls();
        stage.touchBegan(Vec2(320, 600));
        stage.advance(0.2f);
        EXPECT_FLOAT_EQ(companion->getScale(), 0.98f);
        EXPECT_EQ(effects(), std::vector<int>{37});
        EXPECT_EQ(companion->getChildByTag(CompanionDetailsLayer::heartParticleTag) != nullptr, like == 100) << like;
        stage.touchEnded(Vec2(320, 600));
        stage.advance(0.2f);
        EXPECT_FLOAT_EQ(companion->getScale(), 1.0f);
        // The particles last only as long as the finger is down; letting go removes them and
        // restores the full scale.
        EXPECT_EQ(companion->getChildByTag(CompanionDetailsLayer::heartParticleTag), nullptr);

        // The lower part of the screen never counts as the companion.
        SimpleAudioEngine::getInstance()->clearCalls();
        stage.touchBegan(Vec2(320, 440));
        stage.touchEnded(Vec2(320, 440));
        EXPECT_TRUE(effects().empty());
    }
}

} // namespace

namespace {

TEST_F(CompanionDetailsScreen, TheBoardFadesWithTheSwipeAndComesBackOnTheSamePage) {
    own({2, 4});
    CompanionDetailsLayer* details = openDetailsPastGreeting(2);
    Node* board = details->getDetailsBoard();
    stage.touchBegan(Vec2(400, 700));
    stage.touchMoved(Vec2(360, 700));
    stage.touchMoved(Vec2(320, 700));
    // The fade follows the finger's distance from where it went down: 400 - 320 = 80, and 255 * (1
    // - 80 / 320) = 191.25, cut to 191.
    EXPECT_EQ(board->getOpacity(), 191) << "80 of 320 points fade a quarter";
    // 400 points is more than the full 320, so the opacity has to stop at 0 rather than go below
    // it.
    stage.touchMoved(Vec2(0, 700));
    EXPECT_EQ(board->getOpacity(), 0);
    // The finger comes back to 20 points from its start before it lifts, too little to turn the
    // page.
    stage.touchMoved(Vec2(380, 700));
    stage.touchEnded(Vec2(380, 700));
    stage.advance(1);
    EXPECT_EQ(details->currentCompanionId(), 2);
    // The same node is expected, not an equal one: staying on the page fades the old board in
    // again and builds no new one.
    EXPECT_EQ(details->getDetailsBoard(), board);
    EXPECT_EQ(board->getOpacity(), 255);
}

// The board stands over the companion's legs and above the level-up button: the button shows whole, and the
// companion's lower half shows through the board.
TEST_F(CompanionDetailsScreen, TheBoardLeavesTheLevelUpButtonWholeAndTheCompanionInSight) {
    own({2, 4});
    CompanionDetailsLayer* details = openDetailsPastGreeting(2);
    ASSERT_NE(details, nullptr);
    Node* levelUp = stage.findByName("levelUp");
    ASSERT_NE(levelUp, nullptr);
    Rect board = Stage::boxOf(details->getDetailsBoard());
    EXPECT_FALSE(board.intersectsRect(Stage::boxOf(levelUp))) << "the board lies over the top of the button";

    Node* companion = details->getPageView()->getContainer()->getChildByTag(0);
    ASSERT_NE(companion, nullptr);
    Rect body = Stage::boxOf(companion);
    // A point of the companion's lower half under the board, left of the board's words and bars.
    Vec2 point(std::max(board.getMinX(), body.getMinX()) + 8, board.getMinY() + 24);
    // Guards the colour check below: outside the companion's box, hiding it could not change the
    // colour, and the test would blame the board wrongly. Y grows upwards, so the lower half is
    // below the middle.
    ASSERT_TRUE(body.containsPoint(point) && point.y < body.getMidY());
    // The same point is drawn twice, with the companion and without. If the colour changes, the
    // companion was visible through the board there.
    Color4B withCompanion = stage.drawnAt(point);
    companion->setVisible(false);
    EXPECT_NE(stage.drawnAt(point), withCompanion) << "the board hides the companion";
}

} // namespace
