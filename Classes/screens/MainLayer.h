#pragma once

#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"

namespace qoru {
class Event;
class Layer;
class Menu;
class MenuItem;
class Node;
class Ref;
class Scene;
class Touch;
} // namespace qoru

class GiftMainLayer;
class GoldLayer;
class PlayerSprite;

// The hub, where every road of the game returns: the heroine, two columns of buttons (settings, treatment,
// gift centre and friends on the left; wardrobe, hot spring, mini-games and treasure chests on the right)
// partly switched by the Java side, red points where something waits, the resource and bottom bars, and the
// gift centre kept below the screen. A tap on free space folds the columns and the bottom bar away and
// back. In guide mode only a pulsing treatment button can be used, under story event 7.
class MainLayer : public ELayer, public gameObject {
public:
    static qoru::Scene* createScene();
    QORU_CREATE_FUNC(MainLayer)

    // Modifies: the scene tag; on the seven-day cloth, "clothesArray" (saved).
    bool init() override;
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);

    // The wardrobe closed: the columns and the bottom bar come back.
    void closeReoladingLayer();
    // "removeGiftLayer": the gift centre slides back below the screen when it shows.
    void removeGiftMainLayer();

    void onLeftItemCallBack(qoru::Ref* sender);
    void onRightItemCallBack(qoru::Ref* sender);
    void onOptionCallBack();
    void onHealCallBack();
    void onTaskCallBack();
    void onFriendCallBack();
    void onReloadingCallBack();
    void onHotSpringCallBack();
    void onPracticeCallBack();
    void onTreasureCallBack();

    void initData();
    void initUI();
    // The hub's scenery on the layer: the background, the star particles and the heroine standing at the height.
    // The naming screen shows it too.
    static PlayerSprite* addHubScenery(qoru::Node* layer, float heroineY);
    void addGoldLayer();
    void addLeftMenu();
    void addRightMenu();
    void addTimeCal(qoru::MenuItem* hotSpringButton);
    // Whether a companion's "hp" differs from its "maxHp".
    bool isHurt();

    bool isColumnsShown() const { return columnsShown; }
    qoru::Menu* getLeftMenu() const { return leftMenu; }
    qoru::Menu* getRightMenu() const { return rightMenu; }
    const qoru::ValueVector& getLeftNames() const { return leftNames; }
    const qoru::ValueVector& getRightNames() const { return rightNames; }
    GiftMainLayer* getGiftMainLayer() const { return giftMainLayer; }
    bool isGiftCentreShown() const;

    static constexpr int hubMusic = 31;
    static constexpr int clickEffect = 18;
    static constexpr int heroineTag = 1001;
    static constexpr int guideEvent = 7;
    static constexpr int sevenDayCloth = 30;
    static constexpr const char* nobodyHurt = "没有人受伤";

private:
    MainLayer() = default;
    void addColumn(qoru::Menu*& menu, const qoru::ValueVector& frames, const qoru::ValueVector& names, bool left);
    void addGuideHooks();
    void moveColumns(bool shown);
    GoldLayer* goldLayer() const;
    // What the hub asks of the gift centre panel, which keeps whether it is up.
    void showGiftCentre();
    bool giftCentreHasClaims() const;
    // Modifies: the task button (its red point and pulse go once nothing waits).
    void removeTaskRedPointWhenDone();

    qoru::ValueVector leftFrames;
    qoru::ValueVector leftNames;
    qoru::ValueVector rightFrames;
    qoru::ValueVector rightNames;
    qoru::Menu* leftMenu = nullptr;
    qoru::Menu* rightMenu = nullptr;
    GiftMainLayer* giftMainLayer = nullptr;
    bool columnsShown = true;
    // From the wardrobe button to the wardrobe's close: the columns stay folded and no second wardrobe opens.
    bool wardrobeOpen = false;
};
