/*
 * Maps an action's progress from 0 to 1 onto the frames of an animation and sets them on a sprite.
 * setAnimation() works out when each frame is due within a loop, startWithTarget() resets the
 * counters, and update() walks forward from nextFrame_ through the frames that have come due. The
 * animation and the sprite's earlier frame are held by manual retain and release, so each
 * assignment must keep the two balanced.
 */
#include "platform/engine/Animate.h"

#include <cmath>

#include "platform/base/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrame.h"

namespace qoru {

Animate* Animate::create(Animation* animation) {
    auto* animate = new Animate();
    if (animate->initWithAnimation(animation)) {
        animate->autorelease();
        return animate;
    }
    delete animate;
    return nullptr;
}

Animate::~Animate() {
    if (animation_)
        animation_->release();
    if (originalFrame_)
        originalFrame_->release();
}

bool Animate::initWithAnimation(Animation* animation) {
    QORU_FAIL_IF(!animation, false, "Animate: no animation");
    // The action lasts for all loops together: 0.4 seconds a loop and 3 loops make 1.2 seconds.
    if (!initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops())))
        return false;
    setAnimation(animation);
    return true;
}

void Animate::setAnimation(Animation* animation) {
    // Retained before the old one is released, so setting the same animation again cannot destroy
    // it.
    if (animation)
        animation->retain();
    if (animation_)
        animation_->release();
    animation_ = animation;
    splitTimes_.clear();
    if (!animation_)
        return;
    float total = animation_->getTotalDelayUnits();
    float accumulated = 0;
    for (const AnimationFrame* frame : animation_->getFrames()) {
        // Delay units of 1, 2 and 1 give starts at 0, 0.25 and 0.75. A total of zero puts every
        // start at 0 instead of dividing by it.
        splitTimes_.push_back(total > 0 ? accumulated / total : 0);
        accumulated += frame->getDelayUnits();
    }
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (originalFrame_)
        originalFrame_->release();
    originalFrame_ = nullptr;
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (!sprite)
        log("Animate: the target is not a sprite; nothing is shown");
    else if (animation_ && animation_->getRestoreOriginalFrame()) {
        // Held here because the sprite is about to be given other frames; stop() hands it back and
        // lets it go.
        originalFrame_ = sprite->getSpriteFrame();
        originalFrame_->retain();
    }
    nextFrame_ = 0;
    executedLoops_ = 0;
    currentFrameIndex_ = -1;
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite && originalFrame_ && animation_ && animation_->getRestoreOriginalFrame())
        sprite->setSpriteFrame(originalFrame_);
    if (originalFrame_)
        originalFrame_->release();
    originalFrame_ = nullptr;
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || !animation_)
        return;
    // Within a loop, t is the share of that loop; a new loop starts again from the first frame.
    if (t < 1) {
        // With 2 loops, 0.6 becomes 1.2: the second loop, a fifth of the way in. A t of exactly 1
        // skips this, since its fraction would be 0 and the last frames would not be reached.
        t *= static_cast<float>(animation_->getLoops());
        auto loop = static_cast<unsigned int>(t);
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            ++executedLoops_;
        }
        t = std::fmod(t, 1.0f);
    }
    const std::vector<AnimationFrame*>& frames = animation_->getFrames();
    // A long step passes through several due frames and the last one stays on the sprite. A frame
    // without a picture leaves the earlier one showing but still counts as the current index.
    for (size_t i = nextFrame_; i < frames.size(); ++i) {
        if (splitTimes_[i] > t)
            break;
        if (frames[i]->getSpriteFrame())
            sprite->setSpriteFrame(frames[i]->getSpriteFrame());
        currentFrameIndex_ = static_cast<int>(i);
        nextFrame_ = i + 1;
    }
}

Animate* Animate::clone() const { return create(animation_->clone()); }

// Split times are computed afresh for the new order, not mirrored: units of 1 and 3 start at 0 and
// 0.25, reversed at 0 and 0.75.
Animate* Animate::reverse() const {
    std::vector<AnimationFrame*> reversed;
    for (auto it = animation_->getFrames().rbegin(); it != animation_->getFrames().rend(); ++it)
        reversed.push_back((*it)->clone());
    Animation* animation = Animation::create(reversed, animation_->getDelayPerUnit(), animation_->getLoops());
    animation->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(animation);
}

} // namespace qoru
