#pragma once

#include <string>
#include <vector>

#include "platform/base/Geometry.h"

namespace qoru {
class FiniteTimeAction;
class Node;
class ProgressTimer;
class Sequence;
class Sprite;
} // namespace qoru

// Pieces that the battle layer and both kinds of card build alike.
namespace battleArt {

// A bar of the picture that grows from its left edge, empty.
qoru::ProgressTimer* bar(const std::string& file);
// The damage number ":%d": it fades in while it rises and grows, then fades out and goes, on the battle clock.
void showDamage(qoru::Node* card, int damage, const qoru::Vec2& position, const qoru::Vec2& anchor, int z);
// Puts the node's actions, and a particle's own clock, on the battle clock.
void onBattleClock(qoru::Node* node);
// A particle effect of the definition that removes itself when done; null when it cannot be made.
qoru::Node* particle(const std::string& plist);
// A sequence of the steps that could be made; an animation that could not be made is left out.
qoru::Sequence* steps(const std::vector<qoru::FiniteTimeAction*>& actions);

} // namespace battleArt
