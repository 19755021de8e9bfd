#pragma once

#include <memory>
#include <string>

#include "platform/base/Ref.h"
#include "core/Player.h"
#include "platform/base/Value.h"

namespace qoru {
class ActionManager;
class Layer;
class Node;
class Scene;
class Scheduler;
} // namespace qoru

class EventLayer;
class FriendsGiftListener;
class GameAudio;
class GameMovie;
class Plovex_android;

// The one game-state object: the profile, the audio, the battle's own scheduler and action manager, every
// data table (read once, at creation), the hand-over flags between screens, the stamina and hot-spring
// clocks and the account data of the game server's start reply. Created on first use, never destroyed.
class GameManager : public qoru::Ref, public PlayerTables {
public:
    static GameManager* shareGameManager();
    // Drops the manager so that the next shareGameManager builds a new one, as a new process would
    // (tests, benchmarks). Whatever still points at the old one must not be used afterwards.
    static void purgeGameManager();

    ~GameManager() override;

    // Hand-over state between screens; each getter returns what the setter stored.
    virtual int getsceneTag() const { return sceneTag; }
    virtual void setsceneTag(int value) { sceneTag = value; }
    virtual bool getLoaded() const { return Loaded; }
    virtual void setLoaded(bool value) { Loaded = value; }
    virtual bool getisSevenDay() const { return isSevenDay; }
    virtual void setisSevenDay(bool value) { isSevenDay = value; }
    virtual bool getisGuide() const { return isGuide; }
    virtual void setisGuide(bool value) { isGuide = value; }
    virtual bool getIsNewWorld() const { return IsNewWorld; }
    virtual void setIsNewWorld(bool value) { IsNewWorld = value; }
    virtual int getNumOfStar() const { return NumOfStar; }
    virtual void setNumOfStar(int value) { NumOfStar = value; }
    virtual bool getNeedShowTreat() const { return NeedShowTreat; }
    virtual void setNeedShowTreat(bool value) { NeedShowTreat = value; }
    virtual bool getNeedShowGift() const { return NeedShowGift; }
    virtual void setNeedShowGift(bool value) { NeedShowGift = value; }
    virtual int getSharedCGID() const { return SharedCGID; }
    virtual void setSharedCGID(int value) { SharedCGID = value; }
    virtual bool getIsReview() const { return IsReview; }
    virtual void setIsReview(bool value) { IsReview = value; }
    virtual int getHotSpringTime() const { return HotSpringTime; }
    virtual void setHotSpringTime(int value) { HotSpringTime = value; }
    virtual int getPerPowerTime() const { return PerPowerTime; }
    virtual void setPerPowerTime(int value) { PerPowerTime = value; }
    virtual int getPowerSecond() const { return PowerSecond; }
    virtual void setPowerSecond(int value) { PowerSecond = value; }
    virtual bool getInitedNowPower() const { return InitedNowPower; }
    virtual void setInitedNowPower(bool value) { InitedNowPower = value; }
    virtual int64_t getNowTimeFromServer() const { return NowTimeFromServer; }
    virtual void setNowTimeFromServer(int64_t value) { NowTimeFromServer = value; }

    Player* getPlayer() const { return m_player; }
    GameAudio* getGameAudio() const { return m_gameAudio; }
    GameMovie* getGameMovie() const { return m_gameMovie; }
    Plovex_android* getPlovex() const { return m_plovex; }
    // The listener of the friends' gift replies, made on first use; it lives as long as the game state, so a
    // reply that comes after the friends screen has gone still reaches the profile.
    FriendsGiftListener* getFriendsGiftListener();
    // The battle runs its nodes' actions here; its speed button sets the scheduler's time scale.
    qoru::Scheduler* getBattleScheduler() const { return m_battleScheduler; }
    qoru::ActionManager* getBattleActionManager() const { return m_battleActionManager; }

    // Tables 1 to 19 (property lists) and 20 to 23 (the CSV tables and the word list).
    // Modifies: the tables.
    void readPlist();
    void readCSV();

    // A reward list of one map {"rewardId": id, "num": num}, both as given.
    static qoru::ValueVector getRewardValueMap(const qoru::Value& rewardId, const qoru::Value& num);

    // Stamina: credits the points earned since "powerTimeLine" and (re)starts the one-second clock.
    // Modifies: "power", "powerTimeLine", PerPowerTime, PowerSecond, InitedNowPower; saves the profile.
    void initNowPower();
    // One second of the stamina clock. Modifies: PowerSecond, "power", "powerTimeLine".
    void updatePowerRestore(float dt);
    // Resumes a running bath or closes one that has ended.
    // Modifies: HotSpringTime, PerPowerTime, "hotSpringHours", "hotSpringTimeHour".
    void initHotSpringTime();
    void startpUpdateHotSpringTime();
    void stopUpdateHotSpringTime();
    // One second of the bath countdown. Modifies: as initHotSpringTime.
    void updateHotSpringTime(float dt);
    // Seconds until stamina reaches its cap.
    int powerFull() const;

    // Dialogue events over a screen: the event layer goes onto the host at the z order, runs its script and,
    // at its end, calls the host's onEventFin and removes itself. Null when the layer cannot be made.
    EventLayer* addEvent(qoru::Layer* host, int eventId, int z, bool allowSkip);
    // The event that "data/otherEvent.plist" names under the companion and the key; null when it names none.
    EventLayer* addEventWithPersonKey(int companionId, const std::string& key, qoru::Layer* host, int z,
                                      bool allowSkip);

    // The shop's daily special offers: once per local calendar day, two offers of group "3" and one each
    // of groups "5" and "6" of the offer pool; a group with too few entries gives fewer offers that day.
    // A clock set back draws nothing until it passes the stored day.
    // Modifies: "rewardSpecialMap", "rewardSpecialPriceTime" (not saved), the random generator's seed.
    void getSpecialRewardMap();
    // The unlock-all grant: five one-time packs, a set of goods, every album picture, companions 6 to 14,
    // mini-games 2 to 6 and every section of the ten chapters open. Sections that have a record keep
    // their stars, cleared state and attempts; only locked ones open. The story parts wait for a loaded
    // game record: without one they are left out, so the saved story is never overwritten.
    // Modifies: the profile; saves it.
    void GuangDianBomb();

    // Overlays put on a host at its origin; each removes itself when done. Toasts and reward displays go at
    // z 999, the not-enough prompt and the transitions at z 100, so a toast stays above them.
    void addALertWithStr(qoru::Node* host, const std::string& text);
    void addAlertwithReward(qoru::Node* host, const qoru::ValueVector& rewardList);
    void addAlertwithRewardArray(qoru::Node* host, const qoru::ValueVector& rewardLists);
    // Kind 0 gold, 1 diamonds, 2 stamina; the prompt keeps its own position.
    void addNoItemTipsLayer(qoru::Node* host, int kind);
    // Clouds close, then the layer joins the running scene / the scene replaces it. Modifies: Loaded.
    void addCloudwithLayer(qoru::Node* host, qoru::Node* layer);
    void addCloudWithScene(qoru::Node* host, qoru::Scene* scene);
    // Clouds open over the host, then Loaded is set. Modifies: Loaded.
    void addCloudBegan(qoru::Node* host);
    // The chapter curtain closes on the chapter's title, then the scene replaces the running one; chapter 11
    // is the finale. Modifies: Loaded (not for the finale).
    void addChapterTransitionAnimationWithScene(qoru::Node* host, qoru::Scene* scene, int chapter);
    // The curtain opens over the host. Modifies: Loaded.
    void addChapterTransitionAnimationBegan(qoru::Node* host, int chapter);
    // The settings' sound button: off stops the music and every effect, on starts music 31.
    // Modifies: the store's "ismusic", written at once.
    void toggleSounds();

    static constexpr int alertZ = 999;
    static constexpr int overlayZ = 100;
    static constexpr int soundOnMusic = 31;

    // Data tables, read once at creation.
    qoru::ValueMap monsterMap;
    qoru::ValueVector fitSkillVec;
    qoru::ValueVector rewardDailyVec;
    qoru::ValueVector rewardDailyRepeatVec;
    qoru::ValueVector rewardPayVec;
    qoru::ValueMap rewardSpecialPriceMap;
    qoru::ValueVector rewardTaskVec;
    qoru::ValueMap otherEventMap;
    qoru::ValueMap stateEventMap;
    qoru::ValueMap smallGamesMap;
    qoru::ValueMap teammateEmotesMap;
    qoru::ValueMap hotSpringsLevelMap;
    qoru::ValueMap hotSpringEventMap;
    qoru::ValueMap eventPhotosMap;
    qoru::ValueMap emotePositionMap;
    qoru::ValueVector foreverLockSectionVec;
    qoru::ValueVector giftProps;
    qoru::ValueMap endEventMap;
    qoru::ValueMap clothesMap;
    // The goods table "csv/reward.csv", the fight table and the endings, rows by their first field.
    qoru::ValueMap rewardMap;
    qoru::ValueMap fightMap;
    qoru::ValueMap endMap;
    // "sensitive.txt", one word a line.
    qoru::ValueVector sensitiveWords;

    // Account data of the game server's start reply; in memory only.
    std::string uid = "888888";
    std::string nickname = "888888";
    int avatar = 27;
    std::string referer;
    int affiliate_num = 0;
    int request_item = 0;
    int request_cd = 0;
    int send_gift_today = 0;
    int invite_c01 = 0;

    // The words of a word-list text: one a line, each line ending in CR LF. A line's last character is
    // dropped only when it is the CR.
    static qoru::ValueVector wordsOf(const std::string& text);

    const qoru::ValueMap& getClothesTable() const override { return clothesMap; }
    const qoru::ValueVector& getForeverLockSectionTable() const override { return foreverLockSectionVec; }

private:
    GameManager();
    // The period of the current spring level, when its row gives a positive one.
    void takeSpringPeriod();
    void saveAndAnnounce();

    int sceneTag = 0;
    bool Loaded = false;
    bool isSevenDay = false;
    bool isGuide = false;
    bool IsNewWorld = false;
    int NumOfStar = 0;
    bool NeedShowTreat = false;
    bool NeedShowGift = false;
    int SharedCGID = 0;
    bool IsReview = false;
    int HotSpringTime = 0;
    int PerPowerTime = 300;
    int PowerSecond = 0;
    bool InitedNowPower = false;
    int64_t NowTimeFromServer = 0;

    Plovex_android* m_plovex = nullptr;
    Player* m_player = nullptr;
    GameAudio* m_gameAudio = nullptr;
    GameMovie* m_gameMovie = nullptr;
    qoru::Scheduler* m_battleScheduler = nullptr;
    qoru::ActionManager* m_battleActionManager = nullptr;
    std::unique_ptr<FriendsGiftListener> m_friendsGiftListener;
    // The frame hook that ticks the battle scheduler.
    int m_battleTick = 0;
};
