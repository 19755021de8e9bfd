#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class Scene;
} // namespace qoru

class teammatesCard;

// The scripted battle of a new game: companion 4 against a monster whose skill strikes it down at once, a
// rescuer in a flash of light between events 3 and 4, and then the hub, still in guide mode. Only its skip
// button (for a player who has reached an ending before) changes the profile.
class guideAttackLayer : public ELayer, public gameObject {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(guideAttackLayer)
    ~guideAttackLayer() override;

    bool init() override;
    void onEventFin(EventLayer* event) override;

    teammatesCard* getCard() const { return card; }

    static constexpr int companionId = 4;
    static constexpr int monsterTag = 1001;
    static constexpr int skillId = 25;
    static constexpr int eventZ = 101;
    // The dialogue before the scripted battle and the one after it.
    static constexpr int openingEvent = 3;
    static constexpr int closingEvent = 4;

private:
    guideAttackLayer() = default;

    teammatesCard* card = nullptr;
};
