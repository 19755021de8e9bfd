#pragma once

#include <vector>

#include "platform/engine/Node.h"

namespace qoru {

class Sprite;

// Shows part of a sprite by a percentage: a bar that grows from its midpoint along the axes whose change
// rate is 1, or a radial sweep about the midpoint that starts at twelve o'clock and turns clockwise
// (counter-clockwise when reversed). The sprite is held, not a child; the timer takes its size, and the
// timer's colour and opacity pass on to it. Children are drawn over it as on any node.
class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    // Null and a log line without a sprite.
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    bool initWithSprite(Sprite* sprite);

    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    // Kept between 0 and 100.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }
    // In the sprite's unit square, each coordinate kept between 0 and 1.
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    // 1 on an axis makes the bar grow along it, 0 shows the whole axis; kept between 0 and 1.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setReverseDirection(bool reverse) { reverseDirection_ = reverse; }
    bool isReverseDirection() const { return reverseDirection_; }
    void setReverseProgress(bool reverse) { setReverseDirection(reverse); }

    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    // Whether the point (s, t) of the sprite's unit square, s from the left and t from the bottom, is
    // shown at the current percentage.
    bool showsPoint(float s, float t) const;
    // The same part of the square as convex polygons, their corners in order: none at 0 per cent, the
    // whole square at 100, a rect for a bar and a fan of triangles about the midpoint for a sweep.
    std::vector<std::vector<Vec2>> shownPolygons() const;

    std::string getDescription() const override;

private:
    ProgressTimer() = default;

    Sprite* sprite_ = nullptr;
    Type type_ = Type::RADIAL;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1, 1};
    bool reverseDirection_ = false;
};

} // namespace qoru
