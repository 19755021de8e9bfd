#pragma once

#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "ui/QmrPageScrollView.h"

namespace qoru {
class Event;
class Menu;
class MenuItem;
class Ref;
class Sprite;
class Touch;
} // namespace qoru

class EventLayer;

// The companion details over the companion list: one page per companion in ascending id, the companion
// standing on it, and for the current page a board with level, affection hearts, hit points, attack,
// defense and critical rate, the name plate, the level-up button with its price and the gift button.
// A greeting of the chosen companion plays first; the board and the buttons show when it ends.
class CompanionDetailsLayer : public ELayer, public gameObject, public QmrPageScrollViewDelegate {
public:
    // The id must be one of the player's companions. Autoreleased; null when initialisation fails.
    static CompanionDetailsLayer* createCompanionDetailsLayer(int companionId);
    ~CompanionDetailsLayer() override;

    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchMoved(qoru::Touch* touch, qoru::Event* event);
    virtual void onTouchEnded(qoru::Touch* touch, qoru::Event* event);
    // The greeting's end shows the board; a gift dialogue's end saves and counts the affection up.
    // Modifies: the saved profile (after a gift).
    void onEventFin(EventLayer* event) override;

    virtual bool initCompanionDetailsLayer(int companionId);
    virtual bool getIsDetailsBoardShow() const { return isDetailsBoardShow; }
    virtual void setIsDetailsBoardShow(bool value) { isDetailsBoardShow = value; }
    virtual int getFirstEventID() const { return firstEventID; }
    virtual void setFirstEventID(int value) { firstEventID = value; }
    void scrollViewPageClicked(int page) override {}
    void scrollViewScrollEnd(int page) override;
    void scrollViewStartAdjust(int page, float duration) override;

    // Rebuilds the board for the companion.
    void updateCompanionMessage(int companionId);
    // Counts one board label up to the value (hit points are set at once, with their bar).
    void updateCompanionMessage(int tag, int value);
    void updateCompanionName(int companionId);
    // Puts the companion of the page on it, once.
    void updateContinerNode(int index);
    void showCompanionDetailsBoard(float dt);
    void hideCompanionDetailsBoard(float dt);
    void updateCompanionMessageAfterSendGift(float dt);

    // The arrows: one page on (1) or back (-1).
    void turnPage(qoru::Ref* sender, int step);
    void btnSendGiftClicked(qoru::Ref* sender);
    // Raises the current companion one level for 200 gold per level, within the player's level.
    // Modifies: "gold", the companion's record; saves the profile.
    void btnLevelUpClicked(qoru::Ref* sender);
    void updateLevelUpNeedGoldLabel();

    // The companion of the paged view's current page.
    int currentCompanionId() const;
    const std::vector<int>& getCompanionIds() const { return companionIds; }
    qoru::Node* getDetailsBoard() const { return detailsBoard; }
    qoru::Menu* getButtonMenu() const { return buttonMenu; }
    QmrPageScrollView* getPageView() const { return pageView; }
    int getPageIndex() const { return pageIndex; }

    // The price of one level from a level.
    static int levelUpPrice(int level) { return qoru::clampToInt(200LL * level); }

    enum BoardTag {
        levelTag = 101,
        attackTag = 102,
        defenseTag = 103,
        critTag = 104,
        likeTag = 105,
        priceTag = 106,
        hpTag = 107,
        heartsTag = 108,
        hpBarTag = 109,
        clothMenuTag = 110,
    };
    static constexpr int heartParticleTag = 10001;
    static constexpr int giftBackdropTag = 1000;
    static constexpr int clickEffect = 18;
    static constexpr int tapEffect = 37;
    static constexpr int levelUpEffect = 21;
    static constexpr int levelUpMovie = 33;
    static constexpr int likeCeiling = 120;
    static constexpr int maxCountSteps = 1000;
    static constexpr const char* levelToast = "同伴等级不能超过玩家等级";
    static constexpr const char* noGiftToast = "没有可送出的礼物";

private:
    CompanionDetailsLayer() = default;
    // Hit points as a whole percentage of their maximum; 0 when there is no maximum.
    static float hpPercent(int hp, int maxHp);
    static const char* hpBarImage(float percent);
    void drawHearts(qoru::Node* hearts, int like);
    void startClothPulse(qoru::Node* item);
    void clothGiftClicked(int clothId, int eventId);
    void showClothHint(int clothId);
    void openTreatPrompt();
    void playLevelUpMovie();
    qoru::Sprite* pageSprite() const;

    bool isDetailsBoardShow = false;
    int firstEventID = 0;
    int pageIndex = 0;
    qoru::Vec2 touchBeganOffset;
    qoru::Node* detailsBoard = nullptr;
    // The companion that the board and the name plate show.
    int boardCompanionId = 0;
    qoru::Node* nameSprite = nullptr;
    std::vector<int> companionIds;
    QmrPageScrollView* pageView = nullptr;
    qoru::MenuItem* leftArrowItem = nullptr;
    qoru::MenuItem* rightArrowItem = nullptr;
    qoru::MenuItem* levelUpItem = nullptr;
    qoru::Menu* buttonMenu = nullptr;
    // Each level-up movie takes one use of its sheet, given back when the layer goes.
    int levelUpMovies = 0;
};
