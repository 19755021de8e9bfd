/*
 * Checks the pop-up that ends a play: the goods it lists, the loss it reports and what its again
 * and back buttons do. In the result map "result" is 1 for a win and 0 for a loss; a win adds
 * goods ids with their counts, a loss adds the gold lost. Layout and prices are checked over a
 * plain scene made by show(). The last two tests lay the pop-up over a real dice game, to check
 * the pictures of the following play and the touches that fall on the game below.
 */
#include "MinigameStage.h"
#include "minigames/DiceGame.h"
#include "minigames/SmallGameRewardLayer.h"
#include "platform/engine/LabelAtlas.h"

using namespace qoru;

namespace {

class SmallGameRewardLayerTest : public MinigameStage {
protected:
    // The pop-up over a plain game screen, popped in.
    SmallGameRewardLayer* show(int gameId, const ValueMap& result) {
        // Each call runs a new scene, so a second show() in the same test starts without the
        // earlier pop-up.
        Scene* scene = Scene::create();
        Layer* game = Layer::create();
        scene->addChild(game);
        stage.run(scene);
        SmallGameRewardLayer* popUp = SmallGameRewardLayer::createSmallGameRewardLayer(gameId, result);
        game->addChild(popUp, 5);
        // Lets the pop-in finish, so that the buttons can be tapped by the time the caller gets
        // the pop-up.
        stage.advance(0.5f);
        return popUp;
    }
    // The goods icons on the panel: picture and position, in drawing order.
    std::vector<std::pair<std::string, Vec2>> icons(SmallGameRewardLayer* popUp) {
        std::vector<std::pair<std::string, Vec2>> found;
        for (Node* child : popUp->getChildByTag(SmallGameRewardLayer::panelTag)->getChildren()) {
            auto* sprite = dynamic_cast<Sprite*>(child);
            // rfind() with position 0 can match only at the start, which makes this a prefix test:
            // "goods/icon_39.jpg" is kept, "w_lose.png" is not. The panel's other children are
            // passed over.
            if (sprite && sprite->getPictureName().rfind("goods/", 0) == 0)
                found.emplace_back(sprite->getPictureName(), sprite->getPosition());
        }
        return found;
    }
    static std::string countOf(Node* icon) {
        for (Node* child : icon->getChildren())
            if (auto* label = dynamic_cast<LabelAtlas*>(child))
                return label->getString();
        return "";
    }
};

TEST_F(SmallGameRewardLayerTest, AWonPlayListsItsGoodsInARowGoldFirst) {
    // Gold is goods 39. It must come first although 17 is the lower id and is given before it.
    SmallGameRewardLayer* popUp = show(2, {{"result", Value(1)}, {"17", Value(1)}, {"39", Value(300)}});
    auto shown = icons(popUp);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "goods/icon_39.jpg");
    // The two icons stand 104 to either side of x 280, the place a single icon takes: 280 - 104 =
    // 176 and 280 + 104 = 384.
    EXPECT_EQ(shown[0].second, Vec2(176, 208));
    EXPECT_EQ(shown[1].first, "goods/icon_17.jpg");
    EXPECT_EQ(shown[1].second, Vec2(384, 208));
    EXPECT_TRUE(stage.showsText(":300"));
    EXPECT_NE(stage.findByPicture("game_win_2.png"), nullptr);
    EXPECT_NE(stage.findByPicture("w_congratulation.png"), nullptr);
    EXPECT_EQ(stage.findByPicture("w_lose.png"), nullptr);
}

TEST_F(SmallGameRewardLayerTest, ASingleGoodsIsCentredAndAMissingIconShowsTheDefault) {
    // Goods 9999 has no picture of its own, so the icon of goods 39 stands in for it, while the
    // count remains its own.
    SmallGameRewardLayer* popUp = show(3, {{"result", Value(1)}, {"9999", Value(2)}});
    auto shown = icons(popUp);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "goods/icon_39.jpg");
    EXPECT_EQ(shown[0].second, Vec2(280, 208));
    EXPECT_TRUE(stage.showsText(":2"));
}

TEST_F(SmallGameRewardLayerTest, MemoryCardsListTheirPairsInAGridOfFour) {
    ValueMap result{{"result", Value(1)}, {"39", Value(1000)}, {"12", Value(1)}, {"13", Value(1)},
                    {"14", Value(1)},     {"15", Value(1)},    {"25", Value(1)}};
    SmallGameRewardLayer* popUp = show(6, result);
    auto shown = icons(popUp);
    ASSERT_EQ(shown.size(), 6u);
    // Columns are 128 apart and rows 152: the fourth icon is at 88 + 3 * 128 = 472, and the fifth
    // starts the next row at 88, with y 368 - 152 = 216.
    EXPECT_EQ(shown[0].second, Vec2(88, 368));
    EXPECT_EQ(shown[3].second, Vec2(472, 368));
    EXPECT_EQ(shown[4].second, Vec2(88, 216));
    EXPECT_EQ(shown[5].second, Vec2(216, 216));
    EXPECT_EQ(stage.findByPicture("w_congratulation.png")->getPosition(), Vec2(280, 480));
    EXPECT_NE(stage.findByName("again"), nullptr);
    // The button's picture carries the price: another play of game 6 costs 10 diamonds.
    EXPECT_EQ(static_cast<Sprite*>(static_cast<MenuItemSprite*>(stage.findByName("again"))->getNormalImage())
                  ->getPictureName(),
              "btn_again10.png");
}

TEST_F(SmallGameRewardLayerTest, ALostPlayShowsTheGoldLostOnlyWhenThereIsSome) {
    show(2, {{"result", Value(0)}, {"gold", Value(100)}});
    EXPECT_TRUE(stage.showsText("损失了100金币"));
    EXPECT_NE(stage.findByPicture("settle/fight_lose.png"), nullptr);
    EXPECT_NE(stage.findByPicture("w_lose.png"), nullptr);

    show(3, {{"result", Value(0)}, {"gold", Value(0)}});
    // Looks for the start of the sentence without an amount, so a loss of "0" would be caught too.
    EXPECT_FALSE(stage.showsText("损失了"));
    EXPECT_NE(stage.findByPicture("w_lose.png"), nullptr);
}

// Again: the game, the balance before, and what follows.
struct AgainCase {
    const char* name;
    int gameId;
    int diamonds;
    int gold;
    // Expected both in memory and in the save file, whether the play was charged or refused.
    int diamondsAfter;
    // The prompt expected: 0 for too little gold, 1 for too few diamonds, -1 when the play should
    // start.
    int promptKind;
    // Compared only when no prompt is expected, so the refused cases leave it empty.
    const char* scene;
};

class AgainPrices : public SmallGameRewardLayerTest, public testing::WithParamInterface<AgainCase> {};

TEST_P(AgainPrices, ChargeOrPrompt) {
    const AgainCase& again = GetParam();
    setDiamonds(again.diamonds);
    setGold(again.gold);
    // A refused play has no price to save, so the starting balance must already be in the file for
    // the last check to hold.
    profile().saveProfile();
    show(again.gameId, {{"result", Value(0)}, {"gold", Value(0)}});
    std::string before = runningName();
    ASSERT_TRUE(stage.tap(stage.findByName("again")));
    if (again.promptKind >= 0) {
        EXPECT_TRUE(showsPrompt(again.promptKind));
        // After a refusal the screen under the pop-up must still be running.
        EXPECT_EQ(runningName(), before);
    } else {
        EXPECT_EQ(runningName(), again.scene);
    }
    EXPECT_EQ(profile().forever.diamond.asInt(), again.diamondsAfter);
    EXPECT_EQ(saved().diamond.asInt(), again.diamondsAfter) << "the price is saved at once";
}

// Games 3 and 6 are tried at their price and one diamond below it: 3 against 2, and 10 against 9.
// The dice needs 100 gold as well, so with 99 it is refused and keeps all 3 diamonds, while with
// 100 it takes them.
INSTANTIATE_TEST_SUITE_P(Games, AgainPrices,
                         testing::Values(AgainCase{"LinkWithThree", 3, 3, 0, 0, -1, "LinkLayer"},
                                         AgainCase{"LinkWithTwo", 3, 2, 0, 2, 1, ""},
                                         AgainCase{"CardsWithTen", 6, 10, 0, 0, -1, "FlopGameLayer"},
                                         AgainCase{"CardsWithNine", 6, 9, 0, 9, 1, ""},
                                         AgainCase{"DiceWith99Gold", 2, 3, 99, 3, 0, ""},
                                         AgainCase{"DiceWith100Gold", 2, 3, 100, 0, -1, "DiceGame"},
                                         AgainCase{"FruitWithThree", 4, 3, 0, 0, -1, "GameScene"},
                                         AgainCase{"TilesWithThree", 5, 3, 0, 0, -1, "WhiteBlockGame"}),
                         [](const testing::TestParamInfo<AgainCase>& info) { return info.param.name; });

TEST_F(SmallGameRewardLayerTest, AgainOnTheDiceIsAPaidPlayAndBackReturnsToTheMenu) {
    setDiamonds(5);
    setGold(500);
    show(2, {{"result", Value(0)}, {"gold", Value(100)}});
    ASSERT_TRUE(stage.tap(stage.findByName("again")));
    stage.frames(1);
    DiceGame* dice = stage.find<DiceGame>();
    ASSERT_NE(dice, nullptr);
    // Playing again from the pop-up is never the day's free play, even though this account has no
    // stamp for the dice.
    EXPECT_FALSE(dice->isFreeRoll());

    show(2, {{"result", Value(0)}, {"gold", Value(100)}});
    ASSERT_TRUE(stage.tap(stage.findByName("back")));
    EXPECT_EQ(runningName(), "PracticeLayer");
}

TEST_F(SmallGameRewardLayerTest, ThePlayAgainKeepsTheSheetsTheGameBeforeItLoaded) {
    // The test goes straight from the scene to the start button, so the event ids in the dice's
    // row are zeroed before the scene is made.
    tableRow(2)["firstEvent"] = Value(0);
    tableRow(2)["startEvent"] = Value(0);
    setGold(1000);
    setDiamonds(10);
    stage.run(DiceGame::createScene(false, false));
    stage.find<DiceGame>()->addChild(
        SmallGameRewardLayer::createSmallGameRewardLayer(2, {{"result", Value(0)}, {"gold", Value(100)}}), 10);
    stage.advance(0.5f);
    ASSERT_TRUE(stage.tap(stage.findByName("again")));
    // Lets the first dice scene give way to the second, so whatever the old one lets go of is gone
    // before the new roll needs its pictures.
    stage.frames(2);
    // Fixes the next random draw. It has to be queued before the tap that rolls, or the picture
    // checked below would depend on the seed.
    Random::shared().queue({3});
    ASSERT_TRUE(stage.tap(stage.findByName("btn_gamestart.png")));
    stage.advance(3.7f);
    EXPECT_EQ(static_cast<Sprite*>(stage.findByName("dice"))->getPictureName(), "dice_14.png");
}

TEST_F(SmallGameRewardLayerTest, TouchesDoNotReachTheGameUnderThePopUp) {
    setGold(1000);
    tableRow(2)["firstEvent"] = Value(0);
    stage.run(DiceGame::createScene(false, false));
    DiceGame* dice = stage.find<DiceGame>();
    Node* start = stage.findByName("btn_gamestart.png");
    // Taken before the pop-up covers the button. The tap goes to this point on the screen, not to
    // the button itself, so the pop-up gets its chance to stop it.
    Vec2 startPoint = Stage::centreOf(start);
    dice->addChild(SmallGameRewardLayer::createSmallGameRewardLayer(2, {{"result", Value(0)}, {"gold", Value(0)}}), 10);
    stage.advance(0.5f);
    stage.tap(startPoint);
    // A start that got through would leave a trace: gold taken from the 1000, or the button
    // switched off.
    EXPECT_EQ(profile().forever.gold.asInt(), 1000);
    EXPECT_TRUE(static_cast<MenuItem*>(start)->isEnabled());
}

} // namespace
