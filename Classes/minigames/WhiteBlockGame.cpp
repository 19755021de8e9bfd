#include "minigames/WhiteBlockGame.h"

#include "minigames/SmallGameRewardLayer.h"
#include "minigames/SmallGames.h"

using namespace qoru;

WhiteBlockGame* WhiteBlockGame::createWhiteBlockLayer(bool storyMode) {
    return createStandIn<WhiteBlockGame>("WhiteBlockGame", [](StandInLayer* layer) {
        // A stand-in play grants nothing: a won result without goods.
        layer->addChild(SmallGameRewardLayer::createSmallGameRewardLayer(SmallGames::tileId, {{"result", Value(1)}}),
                        SmallGames::resultZ);
    });
}

Scene* WhiteBlockGame::createScene(bool storyMode) {
    return sceneWith(createWhiteBlockLayer(storyMode), "WhiteBlockGame");
}
