#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"

namespace qoru {
class FiniteTimeAction;
class Label;
class Layer;
class Menu;
class ProgressTimer;
class Ref;
} // namespace qoru

// The heads-up layer over most screens: the top bar (stamina with its refill countdown, diamonds and gold,
// each opening the shop on its page, and the level ring with the level), the five-button bottom bar, and a
// tip line that changes every tipInterval seconds. It redraws on "ResourcesToModify" and turns
// "useExpPropsSuccess" (user data: a pointer to the int gained) into experience, level-ups and a save.
// It does not listen for the game server's start reply.
class GoldLayer : public ELayer, public gameObject {
public:
    // Autoreleased; null on failure. The caller adds it at (0, 0).
    static GoldLayer* create(bool showTop, bool showBottom);

    bool init() override;
    void onEnter() override;
    // Stops hearing both events.
    void onExit() override;

    // The bottom bar slides down out of sight, or back.
    void hiddenBottomLayer();
    void showBottomLayer();
    // Redraws the top bar; gold and diamonds play their sounds on every call.
    void updateShow();
    // The ring from the profile.
    void calPercent();
    // Adds the experience, with the ring animation and level-ups.
    // Modifies: the profile's "exp" and "level", saved at once, before the animation plays.
    void updateExpPercentWithAnimation(int gain);
    void updatePowerTimeLabel(float dt);
    void updateTipsLabel(float dt);
    // The spark's move along the ring's arc from one percentage to another, a quarter turn a second.
    qoru::FiniteTimeAction* createPraticleAction(float from, float to);

    void addTop();
    void addButtomMenu();
    void addTip();
    void initUI();

    void onButtomItemCallBack(qoru::Ref* sender);
    void onZoneCallBack();
    // The companion list (not the friends screen).
    void onFriendCallBack();
    void onMapCallBacK();
    void onBagCallBack();
    void onShopCallBack();
    // Removes the top bar (with its schedules) unless keepTop, the bottom bar unless keepBottom.
    void hideFrame(bool keepTop, bool keepBottom);

    // Percentage of the ring for a level and an experience total: 50 at the start of a level, 75 at its
    // end. A level below 1 counts as 1, so that every level has a positive cost.
    static float ringPercentOf(int level, int exp);
    // Experience from a level to the next; at the highest levels it stops at the largest integer.
    static int levelCost(int level) { return qoru::addSaturated(-20, 50LL * level); }

    static constexpr float tipInterval = 8.0f;
    static constexpr int clickEffect = 18;
    static constexpr int goldEffect = 33;
    static constexpr int diamondEffect = 34;
    static constexpr int levelUpEffect = 6;

    qoru::Label* tipsLabel = nullptr;
    qoru::Label* goldLabel = nullptr;
    qoru::Label* powerLabel = nullptr;
    qoru::Label* diamondLabel = nullptr;
    qoru::Label* levelLabel = nullptr;
    qoru::Label* powerTimeLabel = nullptr;
    qoru::Menu* bottomMenu = nullptr;
    qoru::ProgressTimer* levelRing = nullptr;
    qoru::Layer* topLayer = nullptr;
    qoru::Layer* bottomLayer = nullptr;
    qoru::ValueVector tips;
    bool showBottom = false;
    bool showTop = false;

private:
    GoldLayer() = default;
    qoru::Vec2 arcPoint(float percent) const;
    void openShop(int page);
};
