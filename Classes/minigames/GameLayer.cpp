#include "minigames/GameLayer.h"

#include "minigames/SmallGameRewardLayer.h"
#include "minigames/SmallGames.h"

using namespace qoru;

GameLayer* GameLayer::create(bool storyMode) {
    return createStandIn<GameLayer>("GameLayer", [](StandInLayer* layer) {
        // A stand-in play grants nothing: a won result without goods.
        layer->addChild(SmallGameRewardLayer::createSmallGameRewardLayer(SmallGames::fruitId, {{"result", Value(1)}}),
                        SmallGames::resultZ);
    });
}
