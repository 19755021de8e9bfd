/*
 * Sizes a scene from the director's window size once, in init, so the director must know its
 * window before a scene is created.
 */
#include "platform/engine/Scene.h"

#include "platform/engine/Director.h"

namespace qoru {

bool Scene::init() {
    if (!Node::init())
        return false;
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::getDescription() const { return "<Scene | tag = " + std::to_string(tag_) + ">"; }

} // namespace qoru
