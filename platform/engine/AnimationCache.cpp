/*
 * Keeps named animations alive for the whole process, in one instance made on first use and never
 * deleted.
 */
#include "platform/engine/AnimationCache.h"

#include "platform/base/Log.h"

namespace qoru {

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* instance = new AnimationCache();
    return instance;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    QORU_FAIL_IF_VOID(!animation || name.empty(), "AnimationCache: an animation needs an animation and a name");
    // A name already in use gets the new animation, and the cache lets go of the old one.
    animations_[name] = animation;
}

// The pointer is borrowed: retain it to keep it beyond its removal.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto found = animations_.find(name);
    return found == animations_.end() ? nullptr : found->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { animations_.erase(name); }

} // namespace qoru
