#pragma once

#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"
#include "platform/engine/TableView.h"

namespace qoru {
class Event;
class EventListenerCustom;
class Label;
class Layer;
class LayerColor;
class ProgressTimer;
class Ref;
class Scene;
class Sprite;
class Touch;
} // namespace qoru

// The hot spring: one companion bathes for 1 to 10 hours for 2 diamonds an hour, and while the bath runs
// the game manager's stamina clock gains a point every "time" seconds of the spring level's row. The layer
// shows the chooser (companions, hours, start and level-up buttons) when no bath runs, and the bath view
// (picture, steam, flowers, stamina bar, countdown, early end) while one does. The bath itself lives in
// the profile and the game manager's clock, so it outlives the scene.
class HotSpring : public ELayer, public gameObject, public qoru::TableViewDataSource, public qoru::TableViewDelegate {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(HotSpring)

    ~HotSpring() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchCancelled(qoru::Touch* touch, qoru::Event* event);
    void onEventFin(EventLayer* event) override {}

    qoru::Size cellSizeForTable(qoru::TableView* table) override;
    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override;
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;
    void scrollViewDidScroll(qoru::ScrollView* view) override {}
    void scrollViewDidZoom(qoru::ScrollView* view) override {}

    // Fills personList and personId; whether a bath runs.
    bool initData();
    void initChoseUI();
    void mainUI();
    // Forgets the nodes of the view shown; the containers stay.
    void dataClear();

    // One hour less (-1) or more (1) in the hours chooser, within 1 to 10, and the hold-to-repeat ticks.
    void step(int delta);
    void downUpdate(float dt);
    void upUpdate(float dt);
    // The end of a hold on either sign, by a lifted finger or a cancelled touch.
    void stopStepping();

    // The start button. Modifies: "diamond", "hotSpringTimeLine", "hotSpringTimeHour", "hotSpringPersonID",
    // the game manager's bath clock and stamina period; saves the profile.
    void startSpring(qoru::Ref* sender);

    // The bath countdown as "%02d:%02d:%02d".
    std::string formatTime();
    // Each second of the bath clock: countdown, stamina bar, and the chooser once the bath is over.
    void updateTime();
    void createFlower(float dt);
    void randEvent();
    // Opens the dialog that asks whether to end the bath now.
    void endSpringNowClicked(qoru::Ref* sender);
    // The dialog's OK: the bath ends at once, without its hours and without a refund.
    // Modifies: "hotSpringTimeLine", "hotSpringTimeHour", the game manager's bath clock and stamina period;
    // saves the profile.
    void endSpringNowSureClicked(qoru::Ref* sender);
    void levelUpFrame();

    // Whether a bath runs now; the game manager's clock counts by the same test.
    bool isBathRunning();

    static constexpr int pricePerHour = 2;
    static constexpr int maxHours = 10;
    static constexpr int maxLevel = 14;
    static constexpr int clickEffect = 18;
    static constexpr int bathSoundEffect = 22;
    static constexpr float bathSoundInterval = 12.0f;
    static constexpr int chooserMusic = 31;
    static constexpr int bathMusic = 23;
    static constexpr float flowerInterval = 7.0f;
    // A flower whose definition emits for ever is taken away after this long.
    static constexpr float flowerLife = 7.0f;
    static constexpr int modalZ = 100;
    static constexpr int levelUpZ = 10;
    static constexpr int bathSoundTag = 2201;
    static constexpr int endDialogTag = 2202;
    static constexpr int levelUpFrameTag = 2203;

    int holdTicks = 0;
    int bathHours = 1;
    int personId = 0;
    qoru::Label* hoursLabel = nullptr;
    qoru::Label* timeLabel = nullptr;
    qoru::Label* costLabel = nullptr;
    qoru::Sprite* minusSprite = nullptr;
    qoru::Sprite* plusSprite = nullptr;
    qoru::Layer* choseLayer = nullptr;
    qoru::Layer* bathLayer = nullptr;
    qoru::ProgressTimer* powerBar = nullptr;
    qoru::ValueVector personList;
    qoru::Sprite* selectFrame = nullptr;
    int64_t lastTapTime = 0;
    qoru::TableView* personTable = nullptr;

private:
    HotSpring();
    // The row of the current spring level; empty when the table has none.
    qoru::ValueMap levelRow();
    // Whether the spring is at its top level, given the level's row: the highest level, or one the table
    // has no row for.
    bool isTopLevel(const qoru::ValueMap& row);
    // Whether the spring can rise from its level, given the level's row: not the top, its hours bathed.
    bool canLevelUp(const qoru::ValueMap& row);
    // The stamina bar's fill in whole per cent, the same when the view opens as on each tick.
    float powerPercent();
    void removeViews();
    // A modal dim layer on the spring that swallows every touch, with a pop-in panel at the centre.
    qoru::LayerColor* addModal(int z, int tag, qoru::Sprite*& panel);
    void closeModal(qoru::LayerColor* dim);
    void levelUpClicked(qoru::Ref* sender);

    qoru::EventListenerCustom* timeListener_ = nullptr;
};
