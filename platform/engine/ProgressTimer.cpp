#include "platform/engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"

namespace qoru {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    if (!timer->initWithSprite(sprite)) {
        delete timer;
        return nullptr;
    }
    timer->autorelease();
    return timer;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_)
        sprite_->release();
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    QORU_FAIL_IF(!sprite, false, "ProgressTimer: no sprite given");
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.0f, 100.0f); }

void ProgressTimer::setSprite(Sprite* sprite) {
    QORU_FAIL_IF_VOID(!sprite, "ProgressTimer: no sprite given");
    if (sprite == sprite_)
        return;
    sprite->retain();
    if (sprite_)
        sprite_->release();
    sprite_ = sprite;
    setContentSize(sprite->getContentSize());
    sprite_->setColor(getColor());
    sprite_->setOpacity(getOpacity());
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    if (sprite_)
        sprite_->setColor(color);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_)
        sprite_->setOpacity(opacity);
}

bool ProgressTimer::showsPoint(float s, float t) const {
    float alpha = percentage_ / 100.0f;
    if (type_ == Type::BAR) {
        // Along an axis that changes, the shown span grows from the midpoint to both ends in proportion.
        auto shown = [&](float value, float mid, float rate) {
            float extent = (1 - rate) + rate * alpha;
            return value >= mid * (1 - extent) && value <= mid + extent * (1 - mid);
        };
        return alpha > 0 && shown(s, midpoint_.x, barChangeRate_.x) && shown(t, midpoint_.y, barChangeRate_.y);
    }
    if (alpha <= 0)
        return false;
    if (alpha >= 1)
        return true;
    float dx = s - midpoint_.x;
    float dy = t - midpoint_.y;
    // The angle from twelve o'clock, clockwise, as a fraction of a turn.
    float turn = std::atan2(dx, dy) / (2 * std::numbers::pi_v<float>);
    if (turn < 0)
        turn += 1;
    if (reverseDirection_)
        turn = turn == 0 ? 0 : 1 - turn;
    return turn <= alpha;
}

std::string ProgressTimer::getDescription() const {
    return formatted("ProgressTimer %s %.1f%%", type_ == Type::BAR ? "bar" : "radial",
                     static_cast<double>(percentage_));
}

} // namespace qoru
