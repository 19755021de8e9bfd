#include "minigames/LinkLayer.h"

using namespace qoru;

LinkLayer* LinkLayer::create(bool storyMode) {
    return createStandIn<LinkLayer>("LinkLayer", [](StandInLayer* layer) {
        post("attackOver");
        layer->removeFromParent();
    });
}
