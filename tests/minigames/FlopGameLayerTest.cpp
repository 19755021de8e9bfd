/*
 * Plays the card-matching game against its computer opponent with a fixed deal and fixed opponent
 * picks. Queued draws first choose the eight pairs, then place the sixteen cards, and later choose
 * which closed cards the opponent opens. Taps go to board places, and the clock is moved across
 * the pauses between opening, comparing and passing the turn. What the tests read is the cards
 * still in play, the pairs each side has won, the turn marker and, at the end, the saved account.
 */
#include "MinigameStage.h"
#include "minigames/FlopCard.h"
#include "minigames/FlopGameLayer.h"
#include "minigames/SmallGameRewardLayer.h"
#include "platform/engine/Label.h"
#include "support/TestPictures.h"
#include "ui/MaskLayer.h"

using namespace qoru;

namespace {

// The dealt pairs when the pool draws are all 0 and the parity draw is even, for a player without the
// clothes 56 and 58.
const std::vector<int> plainDeal = {25, 38, 39, 12, 13, 14, 15, 57};

class FlopGameLayerTest : public MinigameStage {
protected:
    // A practice play dealt in order: board place j holds the goods of pair j / 2.
    FlopGameLayer* dealtInOrder() {
        // Four draws take goods from the pool and the fifth is the parity for the eighth pair.
        // They must come before the sixteen that place the cards, since the queue is used up in
        // order.
        std::vector<int> draws = {0, 0, 0, 0, 0};
        // A 0 takes the first card still to be placed, so the cards keep the order of their pairs.
        draws.insert(draws.end(), 16, 0);
        Random::shared().queue(draws);
        stage.run(FlopGameLayer::createScene(false));
        EXPECT_TRUE(playEvents());
        FlopGameLayer* game = stage.find<FlopGameLayer>();
        EXPECT_EQ(game->getCards().size(), 16u);
        return game;
    }
    // The result of the tap is not checked, because some tests tap places that must not react.
    void tapPlace(FlopGameLayer* game, int place) { stage.tap(game->boardPosition(place)); }
    // Compares exact positions among the cards still in play. A won pair has left getCards, so its
    // places give null.
    FlopCard* cardAt(FlopGameLayer* game, int place) {
        for (FlopCard* card : game->getCards())
            if (card->getPosition() == game->boardPosition(place))
                return card;
        return nullptr;
    }
    // Counts cards still in play, so a pair that has been won no longer adds to it.
    int openCards(FlopGameLayer* game) {
        int open = 0;
        for (FlopCard* card : game->getCards())
            open += card->getisOpen() ? 1 : 0;
        return open;
    }
    // Looks for the effect's path inside each recorded path, so a longer recorded path still
    // counts. Unlike played(), it tells one opening sound from two.
    static int effectCount(int effect) {
        std::string path = GameAudio::pathOf(effect);
        int count = 0;
        for (const std::string& played : SimpleAudioEngine::getInstance()->pathsOf("playEffect"))
            count += played.find(path) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_F(FlopGameLayerTest, TheFirstEventOpensThePlayAndTheDealFollowsItsEnd) {
    // Started without the helper, because the checks before the end of the event need a play that
    // has not dealt yet.
    stage.run(FlopGameLayer::createScene(false));
    FlopGameLayer* game = stage.find<FlopGameLayer>();
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 309);
    EXPECT_EQ(event()->getLocalZOrder(), 10);
    EXPECT_TRUE(VeyClass::containsValueVector(profile().forever.smallGamesEvents, Value(6)))
        << "the game is marked when its first event is queued";
    EXPECT_TRUE(game->getCards().empty());
    EXPECT_EQ(stage.findByPicture("flop/card_nvzhu.png"), nullptr);

    ASSERT_TRUE(playEvents());
    ASSERT_EQ(game->getCards().size(), 16u);
    // No draws are queued, so the goods are not known in advance and only the shape of the deal is
    // checked: eight kinds with two cards each.
    std::map<int, int> copies;
    for (FlopCard* card : game->getCards()) {
        ++copies[card->getCardType()];
        EXPECT_FALSE(card->getisOpen());
    }
    EXPECT_EQ(copies.size(), 8u);
    for (const auto& [goods, count] : copies)
        EXPECT_EQ(count, 2) << goods;
    EXPECT_TRUE(game->getisPlayerTurn());
    // The marker hangs on the portrait of the side whose turn it is: this one for the player,
    // flop/card_jianan.png for the opponent.
    EXPECT_EQ(game->getTurnMarker()->getParent(), stage.findByPicture("flop/card_nvzhu.png"));

    stage.run(FlopGameLayer::createScene(false));
    ASSERT_NE(event(), nullptr);
    EXPECT_EQ(event()->geteventId(), 310);
}

TEST_F(FlopGameLayerTest, AnOpeningEventOfZeroDealsAtOnce) {
    tableRow(6)["firstEvent"] = Value(0);
    stage.run(FlopGameLayer::createScene(false));
    EXPECT_EQ(event(), nullptr);
    EXPECT_EQ(stage.find<FlopGameLayer>()->getCards().size(), 16u);
}

// The eighth pair by the clothes held and the parity of its draw.
struct EighthPairCase {
    const char* name;
    // Ids of clothes already held. Holding 56 rules out the pair 57, holding 58 rules out 59.
    std::vector<int> clothes;
    // Decides only while neither of the clothes is held: even gives 57, odd gives 59.
    int parity;
    int eighth;
};

class FlopEighthPair : public FlopGameLayerTest, public testing::WithParamInterface<EighthPairCase> {};

TEST_P(FlopEighthPair, FollowsTheClothesHeld) {
    const EighthPairCase& pair = GetParam();
    ValueVector clothes;
    for (int cloth : pair.clothes)
        clothes.push_back(Value(std::to_string(cloth)));
    // The pool starts at goods 12 and loses each one drawn. Draw 3 takes 15, 0 takes 12, 8 then
    // takes 22 and 1 takes 14. The last 0 matters only when both clothes are held: it takes 13, by
    // then the first one left.
    Random::shared().queue({3, 0, 8, 1, pair.parity, 0});
    // Static and given the clothes directly, so the rule is tested without a scene or a profile.
    std::vector<int> types = FlopGameLayer::drawCardTypes(clothes);
    ASSERT_EQ(types.size(), 8u);
    EXPECT_EQ(std::vector<int>(types.begin(), types.begin() + 7), (std::vector<int>{25, 38, 39, 15, 12, 22, 14}));
    EXPECT_EQ(types[7], pair.eighth);
}

INSTANTIATE_TEST_SUITE_P(Clothes, FlopEighthPair,
                         testing::Values(EighthPairCase{"NoneEven", {}, 0, 57}, EighthPairCase{"NoneOdd", {}, 1, 59},
                                         EighthPairCase{"FirstHeldEven", {56}, 0, 59},
                                         EighthPairCase{"SecondHeldOdd", {58}, 1, 57},
                                         EighthPairCase{"BothHeldDrawAFifthFromThePool", {56, 58}, 0, 13}),
                         [](const testing::TestParamInfo<EighthPairCase>& info) { return info.param.name; });

TEST_F(FlopGameLayerTest, AMatchKeepsThePlayerOnAndAMissPassesTheTurn) {
    FlopGameLayer* game = dealtInOrder();
    EXPECT_EQ(game->getCardTypes(), plainDeal);
    // Places 4 and 5 both belong to pair 2, the goods 39.
    tapPlace(game, 4);
    tapPlace(game, 5);
    EXPECT_EQ(effectCount(FlopGameLayer::openEffect), 2);
    // 0.9 s and then 0.2 s stop on either side of the one-second wait before two open cards are
    // compared.
    stage.advance(0.9f);
    EXPECT_EQ(game->getCards().size(), 16u) << "the comparison waits a second";
    stage.advance(0.2f);
    EXPECT_EQ(game->getPlayerPairs(), std::vector<int>{39});
    EXPECT_EQ(game->getCards().size(), 14u);
    EXPECT_TRUE(played(FlopGameLayer::matchEffect));
    EXPECT_TRUE(game->getisPlayerTurn());
    EXPECT_FALSE(game->getisBusy());
    // The cards leave the game at the comparison, but the icon is looked for only after another
    // 1.1 s, when it has come to rest on the pile.
    stage.advance(1.1f);
    Node* icon = stage.findByPicture("goods/icon_39.jpg");
    ASSERT_NE(icon, nullptr) << "the won pair rests on the player's pile";
    EXPECT_EQ(icon->getPosition(), VeyClass::shared()->getOriginPoint() + Vec2(164, 912));
    EXPECT_FLOAT_EQ(icon->getScale(), 0.3f);

    // Places 0 and 2 hold 25 and 38, so this is a miss.
    tapPlace(game, 0);
    tapPlace(game, 2);
    stage.advance(1.1f);
    EXPECT_NE(stage.find<MaskLayer>(), nullptr) << "the mask covers the comparison";
    // A miss takes longer than a match: the mask is still up after 1.1 s, and by 1.6 s the cards
    // are closed and the turn has passed.
    stage.advance(0.5f);
    EXPECT_EQ(stage.find<MaskLayer>(), nullptr);
    EXPECT_TRUE(played(FlopGameLayer::missEffect));
    EXPECT_FALSE(game->getisPlayerTurn());
    EXPECT_EQ(openCards(game), 0);
    EXPECT_EQ(game->getTurnMarker()->getParent(), stage.findByPicture("flop/card_jianan.png"));
    EXPECT_FLOAT_EQ(stage.findByPicture("flop/card_jianan.png")->getScale(), 1.1f);
    EXPECT_FLOAT_EQ(stage.findByPicture("flop/card_nvzhu.png")->getScale(), 1.0f);
}

TEST_F(FlopGameLayerTest, AnOpenCardAThirdTapAndASecondFingerOpenNothingMore) {
    FlopGameLayer* game = dealtInOrder();
    tapPlace(game, 0);
    tapPlace(game, 0);
    EXPECT_EQ(openCards(game), 1) << "a tap on an open card is ignored";
    // Both fingers are down before either lifts, so the touch on place 4 arrives when two cards
    // are already open.
    stage.touchBegan(game->boardPosition(2), 0);
    stage.touchBegan(game->boardPosition(4), 1);
    EXPECT_EQ(openCards(game), 2) << "a third card does not open";
    stage.touchEnded(game->boardPosition(2), 0);
    stage.touchEnded(game->boardPosition(4), 1);
    EXPECT_EQ(effectCount(FlopGameLayer::openEffect), 2);
    stage.advance(1.1f);
    EXPECT_EQ(stage.collect([](Node* node) { return dynamic_cast<MaskLayer*>(node) != nullptr; }).size(), 1u)
        << "one comparison for one pair of picks";
    stage.advance(0.5f);
    EXPECT_FALSE(game->getisPlayerTurn());
}

TEST_F(FlopGameLayerTest, TheOpponentOpensClosedCardsSilentlyAndAMatchLetsItGoOn) {
    FlopGameLayer* game = dealtInOrder();
    // A deliberate miss, the way to hand the turn to the opponent.
    tapPlace(game, 0);
    tapPlace(game, 2);
    stage.advance(1.6f);
    ASSERT_FALSE(game->getisPlayerTurn());
    // Counted after the player's own two openings, so a later rise could come only from the
    // opponent's cards.
    int openings = effectCount(FlopGameLayer::openEffect);

    // Closed cards in deal order: the draws pick the closed card 14 (place 14), then of the fifteen left
    // the closed card 14 again, which is place 15: the pair of 57.
    Random::shared().queue({14, 14});
    // An opponent's turn runs 0.5 s to the first card, 0.2 s to the second and 1.0 s to the
    // comparison, 1.7 s in all.
    stage.advance(0.5f);
    EXPECT_EQ(openCards(game), 1);
    EXPECT_TRUE(cardAt(game, 14)->getisOpen());
    stage.advance(0.2f);
    EXPECT_TRUE(cardAt(game, 15)->getisOpen());
    stage.advance(1.0f);
    EXPECT_EQ(game->getNpcPairs(), std::vector<int>{57});
    EXPECT_FALSE(game->getisPlayerTurn()) << "a match keeps the opponent on";
    EXPECT_EQ(effectCount(FlopGameLayer::openEffect), openings) << "the opponent's cards open without a sound";

    // Then a miss (the first closed card, then the second of those left) hands the turn back.
    Random::shared().queue({0, 1});
    // With the pair 57 gone, the draws open place 0 and then place 2, goods 25 and 38. The extra
    // 0.5 s is the time a miss needs before the turn changes.
    stage.advance(0.5f + 0.2f + 1.0f + 0.5f);
    EXPECT_TRUE(game->getisPlayerTurn());
    EXPECT_EQ(game->getTurnMarker()->getParent(), stage.findByPicture("flop/card_nvzhu.png"));
    EXPECT_EQ(openCards(game), 0);
}

TEST_F(FlopGameLayerTest, TheLastPairEndsThePlayWithThePlayersPairsSaved) {
    // Starting from nothing makes the saved gold equal to what the pairs brought in.
    setGold(0);
    FlopGameLayer* game = dealtInOrder();
    // The player wins six pairs and misses; the opponent takes the last two.
    for (int pair = 0; pair < 6; ++pair) {
        tapPlace(game, 2 * pair);
        tapPlace(game, 2 * pair + 1);
        stage.advance(1.1f);
    }
    EXPECT_EQ(game->getPlayerPairs().size(), 6u);
    // Each 0 opens the first closed card, so the opponent takes 15 twice and then 57 twice.
    Random::shared().queue({0, 0, 0, 0});
    tapPlace(game, 12);
    tapPlace(game, 14);
    // 1.6 s for the player's miss and 1.7 s for the opponent's first turn. One pair is then left
    // and the play must not have ended.
    stage.advance(1.6f + 1.7f);
    EXPECT_EQ(game->getNpcPairs(), std::vector<int>{15});
    EXPECT_EQ(stage.find<SmallGameRewardLayer>(), nullptr);
    stage.advance(1.7f);
    EXPECT_EQ(game->getNpcPairs(), (std::vector<int>{15, 57}));
    SmallGameRewardLayer* popUp = stage.find<SmallGameRewardLayer>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_EQ(popUp->getSmallGameID(), 6);
    EXPECT_EQ(popUp->getLocalZOrder(), 5);

    boForever account = saved();
    // The six pairs won are 25, 38, 39, 12, 13 and 14. A pair adds one piece of its goods to the
    // bag, not two, for the four goods looked up below.
    EXPECT_EQ(account.gold.asInt(), 1000);
    EXPECT_EQ(account.diamond.asInt(), 21);
    for (const char* goods : {"25", "12", "13", "14"})
        EXPECT_EQ(valueAt(account.bagMap, goods).asInt(), 1) << goods;
    EXPECT_TRUE(valueAt(account.bagMap, "15").isNull()) << "the opponent's pairs are lost to the player";
    EXPECT_TRUE(valueAt(account.bagMap, "57").isNull());
    EXPECT_TRUE(stage.showsText(":1000"));
}

TEST_F(FlopGameLayerTest, APlayerWithoutPairsStillEndsWithAWonResult) {
    FlopGameLayer* game = dealtInOrder();
    tapPlace(game, 0);
    tapPlace(game, 2);
    stage.advance(1.6f);
    // Opening the first closed card twice is a match each time in this deal, so the opponent keeps
    // the turn through all eight pairs at 1.7 s each.
    Random::shared().queue(std::vector<int>(16, 0));
    stage.advance(8 * 1.7f + 1);
    EXPECT_TRUE(game->getPlayerPairs().empty());
    EXPECT_EQ(game->getNpcPairs().size(), 8u);
    SmallGameRewardLayer* popUp = stage.find<SmallGameRewardLayer>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_NE(stage.findByPicture("w_congratulation.png"), nullptr);
    // Won pairs also show goods pictures on the board, so a sprite counts only if the pop-up is
    // among its parents.
    auto goodsShown = stage.collect([popUp](Node* node) {
        auto* sprite = dynamic_cast<Sprite*>(node);
        bool inPopUp = false;
        for (Node* at = node; at; at = at->getParent())
            inPopUp = inPopUp || at == popUp;
        return inPopUp && sprite && sprite->getPictureName().find("goods/") != std::string::npos;
    });
    EXPECT_TRUE(goodsShown.empty());
}

TEST_F(FlopGameLayerTest, TheTurnMarkerGoesWithItsGame) {
    FlopGameLayer* game = dealtInOrder();
    Sprite* marker = game->getTurnMarker();
    // Keeps the marker alive past the end of its scene, so that its reference count can still be
    // read.
    marker->retain();
    stage.run(Scene::create());
    stage.frames(2);
    EXPECT_EQ(marker->getReferenceCount(), 1u) << "only this test still holds the marker";
    // Gives back the retain above; the marker must not be used after this.
    marker->release();
}

// A card's face writes its goods' name in white over the sample's face picture, which must be dark enough
// under it for the name to read.
TEST_F(FlopGameLayerTest, TheGoodsNameReadsOnTheCardsFace) {
    FlopGameLayer* game = dealtInOrder();
    auto* face = dynamic_cast<Sprite*>(game->getCards().front()->getChildByTag(FlopCard::faceTag));
    ASSERT_NE(face, nullptr);
    Label* name = nullptr;
    // The name is the label among the face's children; if there were several, the last would be
    // taken.
    for (Node* child : face->getChildren())
        if (auto* label = dynamic_cast<Label*>(child))
            name = label;
    ASSERT_NE(name, nullptr);
    ASSERT_FALSE(name->getString().empty());
    EXPECT_GE(contrastOn(name, face), 3.0) << name->getString();
}

} // namespace
