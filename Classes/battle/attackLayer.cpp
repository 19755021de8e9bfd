#include "battle/attackLayer.h"

#include "core/GameManager.h"

using namespace qoru;

attackLayer* attackLayer::creatWithStageId(int fightRow, int chapter, int stage) {
    return createStandIn<attackLayer>("attackLayer", [](StandInLayer* layer) {
        GameManager::shareGameManager()->setNumOfStar(3);
        post("attackOver");
        layer->removeFromParent();
    });
}
