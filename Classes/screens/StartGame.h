#pragma once

#include "core/ELayer.h"
#include "core/gameObject.h"

namespace qoru {
class LayerColor;
class Scene;
} // namespace qoru

// The title: a new game (prologue, naming, the guided first steps), the saved game (the hub, or a replay of
// the ending it reached) and the album. Every visit announces the device to the game server, takes the
// sound switch from the Java side, offers the one-time thank-you gift of version "1.0" and answers the back
// key with an exit dialog.
class StartGame : public ELayer, public gameObject {
public:
    // A new scene holding the title; animated asks for the entrance animation.
    static qoru::Scene* createScene(bool animated);
    static StartGame* create(bool animated);
    ~StartGame() override;

    // Modifies: the store's "ismusic"; the game record's "timesOfInStartScene" (in memory).
    virtual bool init(bool animated);
    virtual bool getBackIsShow() const { return BackIsShow; }
    virtual void setBackIsShow(bool value) { BackIsShow = value; }

    void newGameClicked();
    void continueGameClicked();
    void bookClicked();
    // A new game in memory, in guide mode, then the prologue. Modifies: the game record; "completeTask".
    void startNewGame();
    void showBackLayer();

    bool isAnimated() const { return animated_; }

    static constexpr int titleMusic = 30;
    static constexpr int clickEffect = 18;
    static constexpr int dialogZ = 10;
    static constexpr int backLayerZ = 20;
    static constexpr int endingZ = 100;
    static constexpr int thankYouDiamonds = 100;
    static constexpr const char* thankYouText =
        "衷心感谢您下载我们的游戏并等待新版本的更新，特奉上100花晶石作为谢礼，请笑纳。祝您游戏愉快！";
    static constexpr const char* exitText = "确定要退出游戏么";

private:
    StartGame() = default;
    void addButtons(bool hasSave);
    void offerThankYouGift();
    void closeBackLayer();

    bool BackIsShow = false;
    bool animated_ = false;
    qoru::LayerColor* backLayer_ = nullptr;
};
