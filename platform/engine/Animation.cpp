/*
 * Builds and owns the list of frames that an animation plays, with its timing. The lists hold
 * plain pointers, and each entry stands for one retain that the destructor or setFrames() gives
 * back. The factories return autoreleased objects, so whatever stores one has to retain it. Both
 * create functions and clone() fill a new animation through addSpriteFrame() or setFrames(), which
 * keep that count right.
 */
#include "platform/engine/Animation.h"

#include "platform/base/Log.h"
#include "platform/engine/SpriteFrame.h"
#include "platform/engine/Texture2D.h"
#include "platform/engine/TextureCache.h"

namespace qoru {

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo) {
    auto* animationFrame = new AnimationFrame();
    animationFrame->setSpriteFrame(frame);
    animationFrame->delayUnits_ = delayUnits;
    animationFrame->userInfo_ = userInfo;
    animationFrame->autorelease();
    return animationFrame;
}

AnimationFrame::~AnimationFrame() {
    if (spriteFrame_)
        spriteFrame_->release();
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    // The new picture is retained first, in case it is the one already held.
    if (frame)
        frame->retain();
    if (spriteFrame_)
        spriteFrame_->release();
    spriteFrame_ = frame;
}

// The copy is a separate frame with its own delay and user info but shares the picture.
AnimationFrame* AnimationFrame::clone() const { return create(spriteFrame_, delayUnits_, userInfo_); }

Animation* Animation::create() {
    auto* animation = new Animation();
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    Animation* animation = create();
    // A null picture is logged and left out, so the animation can end up with fewer frames than
    // the list.
    for (SpriteFrame* frame : frames)
        animation->addSpriteFrame(frame);
    animation->delayPerUnit_ = delayPerUnit;
    animation->loops_ = loops;
    return animation;
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    Animation* animation = create();
    animation->setFrames(frames);
    animation->delayPerUnit_ = delayPerUnit;
    animation->loops_ = loops;
    return animation;
}

Animation::~Animation() {
    for (AnimationFrame* frame : frames_)
        frame->release();
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    QORU_FAIL_IF_VOID(!frame, "Animation: no sprite frame to add");
    AnimationFrame* animationFrame = AnimationFrame::create(frame, 1);
    // Balances the release in the destructor; without it the autoreleased frame would be freed
    // while still in the list.
    animationFrame->retain();
    frames_.push_back(animationFrame);
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture)
        return;
    addSpriteFrameWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

void Animation::setFrames(const std::vector<AnimationFrame*>& frames) {
    // All new frames are retained before any old one is released, so a frame found in both lists
    // survives. Nulls are skipped here and again when storing, which keeps one retain for each
    // stored entry.
    for (AnimationFrame* frame : frames)
        if (frame)
            frame->retain();
    for (AnimationFrame* frame : frames_)
        frame->release();
    frames_.clear();
    for (AnimationFrame* frame : frames)
        if (frame)
            frames_.push_back(frame);
}

// Gives 0 for an empty list. Units of 1, 2 and 1 total 4, which at 0.1 seconds a unit makes a loop
// of 0.4 seconds.
float Animation::getTotalDelayUnits() const {
    float total = 0;
    for (const AnimationFrame* frame : frames_)
        total += frame->getDelayUnits();
    return total;
}

Animation* Animation::clone() const {
    std::vector<AnimationFrame*> copies;
    // Frames are copied too, so changing a delay in the copy leaves this animation as it was.
    for (const AnimationFrame* frame : frames_)
        copies.push_back(frame->clone());
    Animation* copy = create(copies, delayPerUnit_, loops_);
    copy->restoreOriginalFrame_ = restoreOriginalFrame_;
    return copy;
}

} // namespace qoru
