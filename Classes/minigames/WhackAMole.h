#pragma once

#include <optional>
#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/TableView.h"

namespace qoru {
class Event;
class Label;
class Layer;
class LayerColor;
class MenuItem;
class ProgressTimer;
class Ref;
class Scene;
class Sprite;
class Touch;
} // namespace qoru

// The companion treatment screen: the hurt companions in a row; the player pays gold to treat one, its
// "hurt" event plays, and wound points pop up over its picture until the taps have healed it whole. The
// profile is saved once, at the end of a healing. During the tutorial the screen runs a fixed healing of
// companion 4 that changes no hit points, and goes on to the chapter map.
class WhackAMole : public ELayer, public gameObject, public qoru::TableViewDataSource, public qoru::TableViewDelegate {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(WhackAMole)
    ~WhackAMole() override;

    bool init() override;
    void onEnter() override;
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event) { return true; }
    void onEventFin(EventLayer* event) override;
    virtual int getStartGameEventID() const { return StartGameEventID; }
    virtual void setStartGameEventID(int value) { StartGameEventID = value; }

    void scrollViewDidScroll(qoru::ScrollView* view) override {}
    void scrollViewDidZoom(qoru::ScrollView* view) override {}
    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override;
    qoru::Size cellSizeForTable(qoru::TableView* table) override { return qoru::Size(150, 224); }
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;

    // Builds the list of the hurt companions.
    void startGame();
    void updateSpendLabel(const qoru::Value& companionId);
    // Modifies: "gold" (in memory; saved when the healing completes).
    void treatItemClicked(qoru::Ref* sender);
    // Starts the healing game of the companion. Modifies: "cureNum" (in memory).
    void initHealing(const std::string& text, int companionId);
    void updateShowHurt(float dt);
    // Modifies: the companion's "hp" and "death" (in memory; saved when the healing completes).
    void hurtClicked(qoru::Ref* sender);

    // The rules of the screen: hit points as a percentage of the most, the price band, the bar picture.
    static int percentageOf(const qoru::ValueMap& companion);
    static std::string bandOf(int percentage);
    static int barImageOf(int percentage);
    // The gold a treatment of the companion costs; none (and a log line) when its band has no price.
    std::optional<int> priceOf(const qoru::Value& companionId);

    const qoru::ValueVector& getHurtIds() const { return hurtIds; }
    const qoru::ValueVector& getHurtPositions() const { return hurtPositions; }
    int getTreatState() const { return treatState; }
    const qoru::Value& getSelectedId() const { return selectedId; }
    qoru::ProgressTimer* healingBar() const;

    static constexpr int healingBarTag = 101;
    static constexpr int tutorialCompanion = 4;
    static constexpr int tutorialIntro = 5;
    static constexpr int tutorialHealed = 21;
    static constexpr int tutorialLast = 6;
    static constexpr int tapEffect = 35;
    static constexpr int healedEffect = 38;

private:
    WhackAMole();
    // Plays the event over the screen; an event that cannot play (id 0, or no script) counts as ended at
    // once, so that a paid treatment always runs to its end.
    void playEvent(int eventId, int z);
    void eventEnded(int eventId);
    int companionEvent(const std::string& key) const;
    // The ids (as text) of the companions whose hit points are not whole, in the team's order.
    qoru::ValueVector hurtTeammates();
    void completeHealing(const std::string& recoveredPicture, int eventId, int eventZ);
    void addSkipButton();
    qoru::ProgressTimer* makeBar(const std::string& picture, float percentage);

    qoru::ValueVector hurtIds;
    qoru::ValueVector hurtPositions;
    qoru::ValueMap treatMap;
    int treatState = 1;
    qoru::Sprite* selectFrame = nullptr;
    qoru::Value selectedId;
    int StartGameEventID = 0;
    qoru::Label* spendLabel = nullptr;
    qoru::Layer* contentLayer = nullptr;
    qoru::MenuItem* treatButton = nullptr;
    qoru::Sprite* cgSprite = nullptr;
    qoru::LayerColor* whiteLayer = nullptr;
    bool healingDone = false;
};
