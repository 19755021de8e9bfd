/*
 * Sizes a node to the director's window; its anchor is set to the middle but ignored when the
 * layer is positioned.
 */
#include "platform/engine/Layer.h"

#include "platform/engine/Director.h"

namespace qoru {

bool Layer::init() {
    if (!Node::init())
        return false;
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Layer::getDescription() const { return "<Layer | tag = " + std::to_string(tag_) + ">"; }

} // namespace qoru
