#pragma once

#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"

namespace qoru {
class EventListenerCustom;
class Label;
} // namespace qoru

class BoMenuItemSpriteScale;

// The two treasure chests: JinNang (three goods) and LiHe (ten goods). A chest opens for free with its voucher
// in the bag, or when its countdown on the server clock has run out, after a rewarded video; otherwise for
// diamonds. Every opening of the pop-up asks the server for a fresh clock.
class TreasureLayer : public ELayer, public gameObject {
public:
    static TreasureLayer* createTreasureLayer();
    ~TreasureLayer() override;

    bool init() override;

    bool canGetJinNangForFree();
    bool canGetLiHeForFree();
    void initJinNangUI();
    void initLiHeUI();
    // The server clock arrived. Modifies: the counts, countdowns, labels and buttons; starts the tick.
    void updateUIAfterGetTime();
    void updateCountdownTime(float dt);
    void openTipsCallBack(qoru::Ref* sender);
    void openChestCallBack(qoru::Ref* sender);
    // The video of a free opening has ended. Modifies: the bag's vouchers or the chest's countdown start; saved.
    void showTVAdsEnd();
    // The draws. Modifies: the bag; saved.
    void openJinNang();
    void openLiHe();

    // "%02d:%02d:%02d后免费" for a countdown above 0, "00:00:00后免费" otherwise.
    static std::string countdownText(int seconds);

    int getPendingChest() const { return pendingChest; }
    int getJinNangCountdown() const { return jinNangCountdown; }
    int getLiHeCountdown() const { return liHeCountdown; }
    int getJinNangCount() const { return jinNangCount.asInt(); }
    int getLiHeCount() const { return liHeCount.asInt(); }

    static constexpr int jinNangVoucher = 23;
    static constexpr int liHeVoucher = 24;
    static constexpr int jinNangPeriod = 28800;
    static constexpr int liHePeriod = 86400;
    static constexpr int jinNangPrice = 8;
    static constexpr int liHePrice = 28;
    static constexpr int backEffect = 18;
    static constexpr int openEffect = 21;

private:
    TreasureLayer() = default;

    // What differs between the two chests.
    struct Chest {
        int voucher;
        int period;
        const char* lastOpenKey;
        int price;
        int draws;
        std::vector<int> extraPool;
        const char* paidImage;
    };
    static const Chest& jinNang();
    static const Chest& liHe();

    qoru::Value& lastOpen(const Chest& chest);
    bool canGetForFree(const Chest& chest);
    int vouchers(const Chest& chest);
    void buildChest(const Chest& chest, const std::string& panelImage, const qoru::Vec2& at, qoru::Label*& timeLabel,
                    qoru::Label*& countLabel, qoru::Value& count, BoMenuItemSpriteScale*& button,
                    const std::function<void(qoru::Ref*)>& onPress);
    void press(const Chest& chest, int chestNumber);
    void endVideoFor(const Chest& chest, qoru::Value& count, qoru::Label* countLabel, int& countdown,
                     bool& clockCounted, BoMenuItemSpriteScale* button);
    // Distinct draws from the gift pool and the chest's extra ids, granted and saved.
    qoru::ValueVector draw(const Chest& chest);
    static void setImage(BoMenuItemSpriteScale* button, const std::string& frame);

    qoru::Value jinNangCount{0};
    qoru::Value liHeCount{0};
    qoru::Label* jinNangCountLabel = nullptr;
    qoru::Label* liHeCountLabel = nullptr;
    qoru::Label* jinNangTimeLabel = nullptr;
    qoru::Label* liHeTimeLabel = nullptr;
    BoMenuItemSpriteScale* jinNangButton = nullptr;
    BoMenuItemSpriteScale* liHeButton = nullptr;
    int pendingChest = 0;
    int jinNangCountdown = 0;
    int liHeCountdown = 0;
    // Whether the count holds the opening that the clock frees, until a free opening restarts the countdown.
    bool jinNangClockCounted = false;
    bool liHeClockCounted = false;
    qoru::EventListenerCustom* videoListener = nullptr;
    qoru::EventListenerCustom* clockListener = nullptr;
};
