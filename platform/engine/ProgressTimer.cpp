/*
 * Holds a sprite and works out which part of its unit square a percentage uncovers. showsPoint
 * tests one point and shownPolygons gives the same area as shapes; both build on barSpan and
 * turnOf, so a change to the geometry must keep the two in agreement. The setters clamp their
 * values, and the calculations rely on the percentage, midpoint and change rates being in range.
 */
#include "platform/engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
    // Past this check the new sprite is retained before the old one is released. It then gets the
    // timer's colour and opacity, which replace its own, and the timer takes its size as it is
    // now; a later resize of the sprite is not followed.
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

// The clamp keeps the midpoint inside the square, which the ray calculation in shownPolygons
// depends on.
void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    barChangeRate_ = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    // Until there is a sprite only the node takes the colour; setSprite hands it on later.
    if (sprite_)
        sprite_->setColor(color);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_)
        sprite_->setOpacity(opacity);
}

namespace {

// Along a bar's axis the shown span grows from the midpoint to both ends in proportion.
std::pair<float, float> barSpan(float mid, float rate, float alpha) {
    // Rate 0 gives extent 1 and so the whole axis, 0 to 1. With rate 1, midpoint 0.25 and alpha
    // 0.5 the span is 0.125 to 0.625; with midpoint 0 it is 0 to 0.5, a bar growing from the left
    // or bottom edge.
    float extent = (1 - rate) + rate * alpha;
    return {mid * (1 - extent), mid + extent * (1 - mid)};
}

// The angle of a direction from twelve o'clock as a fraction of a turn, clockwise, or counter-clockwise
// when reversed.
float turnOf(float dx, float dy, bool reversed) {
    // The arguments are in the order x, y, so that zero points up and the angle grows clockwise:
    // right gives 0.25, and left gives -0.25, lifted to 0.75. Reversed, left becomes 0.25, while
    // straight up stays 0 instead of becoming a full turn.
    float turn = std::atan2(dx, dy) / (2 * std::numbers::pi_v<float>);
    if (turn < 0)
        turn += 1;
    if (reversed)
        turn = turn == 0 ? 0 : 1 - turn;
    return turn;
}

} // namespace

bool ProgressTimer::showsPoint(float s, float t) const {
    float alpha = percentage_ / 100.0f;
    if (type_ == Type::BAR) {
        auto shown = [&](float value, float mid, float rate) {
            auto [low, high] = barSpan(mid, rate, alpha);
            return value >= low && value <= high;
        };
        // At 0 per cent the span shrinks to the midpoint but still contains it, and an axis with
        // rate 0 is whole, so alpha has to be tested separately.
        return alpha > 0 && shown(s, midpoint_.x, barChangeRate_.x) && shown(t, midpoint_.y, barChangeRate_.y);
    }
    if (alpha <= 0)
        return false;
    if (alpha >= 1)
        return true;
    // The midpoint itself has direction (0, 0), for which atan2 gives 0, so it counts as shown at
    // any percentage above 0.
    return turnOf(s - midpoint_.x, t - midpoint_.y, reverseDirection_) <= alpha;
}

std::vector<std::vector<Vec2>> ProgressTimer::shownPolygons() const {
    float alpha = percentage_ / 100.0f;
    if (alpha <= 0)
        return {};
    if (type_ == Type::BAR) {
        auto [left, right] = barSpan(midpoint_.x, barChangeRate_.x, alpha);
        auto [bottom, top] = barSpan(midpoint_.y, barChangeRate_.y, alpha);
        return {{Vec2(left, bottom), Vec2(right, bottom), Vec2(right, top), Vec2(left, top)}};
    }
    if (alpha >= 1)
        return {{Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}};
    const Vec2 m = midpoint_;
    // Where a ray from the midpoint leaves the square.
    auto edgePoint = [&](float turn) {
        float angle = turn * 2 * std::numbers::pi_v<float>;
        Vec2 direction(std::sin(angle) * (reverseDirection_ ? -1.0f : 1.0f), std::cos(angle));
        // The ray stops at the nearer of the two walls it heads for; a component of 0 is skipped,
        // as it meets no wall and would divide by zero. From the centre at turn 0.125 both walls
        // are about 0.707 away, which gives the corner (1, 1).
        float reach = std::numeric_limits<float>::max();
        if (direction.x > 0)
            reach = std::min(reach, (1 - m.x) / direction.x);
        else if (direction.x < 0)
            reach = std::min(reach, -m.x / direction.x);
        if (direction.y > 0)
            reach = std::min(reach, (1 - m.y) / direction.y);
        else if (direction.y < 0)
            reach = std::min(reach, -m.y / direction.y);
        return Vec2(m.x + reach * direction.x, m.y + reach * direction.y);
    };
    // The sweep's rim: from twelve o'clock through the corners it passes to where it stands.
    std::vector<std::pair<float, Vec2>> rim{{0.0f, edgePoint(0)}, {alpha, edgePoint(alpha)}};
    // Only corners strictly inside the sweep are added, since its two ends are already in the rim.
    // From the centre at 25 per cent, (1, 1) lies at turn 0.125, so the rim runs (0.5, 1), (1, 1),
    // (1, 0.5) and gives two triangles.
    for (Vec2 corner : {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)}) {
        float turn = turnOf(corner.x - m.x, corner.y - m.y, reverseDirection_);
        if (turn > 0 && turn < alpha)
            rim.emplace_back(turn, corner);
    }
    // The corners were appended after the end point and in a fixed order, so they must be sorted
    // by turn before neighbours can be joined into triangles.
    std::sort(rim.begin(), rim.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::vector<Vec2>> fan;
    for (size_t i = 0; i + 1 < rim.size(); ++i)
        fan.push_back({m, rim[i].second, rim[i + 1].second});
    return fan;
}

std::string ProgressTimer::getDescription() const {
    // A radial timer at a quarter reads "ProgressTimer radial 25.0%".
    return formatted("ProgressTimer %s %.1f%%", type_ == Type::BAR ? "bar" : "radial",
                     static_cast<double>(percentage_));
}

} // namespace qoru
