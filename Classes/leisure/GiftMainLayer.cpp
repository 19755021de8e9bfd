#include "leisure/GiftMainLayer.h"

using namespace qoru;

GiftMainLayer* GiftMainLayer::createWhithIndex() {
    return createStandIn<GiftMainLayer>("GiftMainLayer", [](StandInLayer*) { post("removeGiftLayer"); });
}
