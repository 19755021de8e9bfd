#pragma once

#include <vector>

#include "platform/engine/Action.h"

namespace qoru {

class Animation;
class SpriteFrame;

// Shows an animation's frames on a sprite, each from its start time on (the first at once), for the
// animation's loops; when the animation asks for it, the sprite gets back the frame it showed before.
class Animate : public ActionInterval {
public:
    // Null and a log line without an animation.
    static Animate* create(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return animation_; }
    void setAnimation(Animation* animation);
    // The frame index shown last, or -1 before the first.
    int getCurrentFrameIndex() const { return currentFrameIndex_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    Animate* reverse() const override;

private:
    Animate() = default;
    bool initWithAnimation(Animation* animation);

    Animation* animation_ = nullptr;
    // Each frame's start as a share of one loop.
    std::vector<float> splitTimes_;
    size_t nextFrame_ = 0;
    unsigned int executedLoops_ = 0;
    int currentFrameIndex_ = -1;
    SpriteFrame* originalFrame_ = nullptr;
};

} // namespace qoru
