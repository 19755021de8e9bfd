#include "minigames/DiceGame.h"

using namespace qoru;

DiceGame* DiceGame::createDiceGameLayer(bool storyMode, bool freeRoll) {
    return createStandIn<DiceGame>("DiceGame", [](StandInLayer* layer) {
        post("attackOver");
        layer->removeFromParent();
    });
}
