#include "screens/reloadingLayer.h"

using namespace qoru;

reloadingLayer* reloadingLayer::createreloadingLayer() {
    return createStandIn<reloadingLayer>("reloadingLayer", [](StandInLayer* layer) { layer->removeFromParent(); });
}
