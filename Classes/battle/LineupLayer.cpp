#include "battle/LineupLayer.h"

using namespace qoru;

LineupLayer* LineupLayer::createWithIDs(int chapter, int stage) {
    return createStandIn<LineupLayer>("LineupLayer", [](StandInLayer* layer) {
        post("attackBegin");
        layer->removeFromParent();
    });
}
