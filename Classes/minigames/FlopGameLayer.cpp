#include "minigames/FlopGameLayer.h"

#include "minigames/SmallGameRewardLayer.h"
#include "minigames/SmallGames.h"

using namespace qoru;

FlopGameLayer* FlopGameLayer::create(bool storyMode) {
    return createStandIn<FlopGameLayer>("FlopGameLayer", [](StandInLayer* layer) {
        // A stand-in play grants nothing: a won result without goods.
        layer->addChild(SmallGameRewardLayer::createSmallGameRewardLayer(SmallGames::cardsId, {{"result", Value(1)}}),
                        SmallGames::resultZ);
    });
}

Scene* FlopGameLayer::createScene(bool storyMode) { return sceneWith(create(storyMode), "FlopGameLayer"); }
