#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"

namespace qoru {
class Node;
} // namespace qoru

// The pop-up of a rise of the player's level after a won battle, on the battle layer: the old and the new
// level and the new level's gifts, paid and saved as it opens. A second later a tap closes it: the section
// goes on ("attackOver") and the battle layer goes, with every pop-up on it.
class LevelUpLayer : public ELayer, public gameObject {
public:
    // Autoreleased; null when the layer cannot initialise.
    static LevelUpLayer* createLevelUpLayer();

    // Modifies: the goods of the level's gifts; saves the profile.
    bool init() override;
    // Arms the closing tap.
    void updateTouchEvent(float dt);

    // The key of the gift table that holds a level's gifts: levels share ten entries in a cycle.
    static int giftKeyForLevel(int level);
    // What follows the pop-up of a won battle that is on the battle layer: this pop-up over it when the level
    // rose, else the section goes on ("attackOver") and the battle layer goes, with every pop-up on it.
    static void followWin(qoru::Node* popUp, bool levelRose);

    static constexpr int openEffect = 19;
    static constexpr int closeEffect = 18;

private:
    LevelUpLayer() = default;
};
