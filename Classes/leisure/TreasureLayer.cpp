#include "leisure/TreasureLayer.h"

using namespace qoru;

TreasureLayer* TreasureLayer::createTreasureLayer() {
    return createStandIn<TreasureLayer>("TreasureLayer", [](StandInLayer* layer) { layer->removeFromParent(); });
}
