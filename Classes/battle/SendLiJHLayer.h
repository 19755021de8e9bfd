#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Ref.h"
#include "platform/base/Value.h"

namespace qoru {
class Menu;
class MenuItem;
class Ref;
class Sprite;
} // namespace qoru

// The first-clear essence gift, over the settlement: the player picks one companion of the lineup, the
// essence raises its stored stats by the goods table's row "41", the profile is saved and the companion's
// essence event plays. After it the level-up pop-up follows when the level rose, else "attackOver".
class SendLiJHLayer : public ELayer, public gameObject {
public:
    // Autoreleased; null when the layer cannot initialise.
    static SendLiJHLayer* createSendLiJHLayer(bool isLevelUp);

    void onEventFin(EventLayer* event) override;
    bool init(bool levelUp);

    virtual qoru::Value getCompanionID() const { return companionID; }
    virtual void setCompanionID(qoru::Value value) { companionID = std::move(value); }
    virtual bool getIsLevelUp() const { return isLevelUp; }
    virtual void setIsLevelUp(bool value) { isLevelUp = value; }

    void companionClicked(qoru::Ref* sender);
    // Modifies: the picked companion's record; saves the profile.
    void sendItemClicked(qoru::Ref* sender);

    int getEventId() const { return eventId; }

    static constexpr int openEffect = 38;
    static constexpr int clickEffect = 18;
    static constexpr int sentEffect = 21;
    static constexpr int eventZ = 10;

private:
    SendLiJHLayer() = default;
    void startCompanionEvent();
    // What follows the companion's event: the level-up pop-up or the next step of the section.
    void goOn();

    qoru::Value companionID;
    bool isLevelUp = false;
    qoru::RefPtr<qoru::Sprite> selectionFrame;
    qoru::Sprite* panel = nullptr;
    qoru::Sprite* title = nullptr;
    qoru::Sprite* hint = nullptr;
    qoru::MenuItem* sendItem = nullptr;
    qoru::Menu* menu = nullptr;
    int eventId = 0;
    bool goneOn = false;
};
