#include "core/GameManager.h"

#include <algorithm>
#include <cstdint>

#include "battle/GameMovie.h"
#include "bridge/Plovex_android.h"
#include "core/CCSVParse.h"
#include "core/GameAudio.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scheduler.h"
#include "platform/base/Log.h"
#include "story/EventLayer.h"

using namespace qoru;

namespace {

GameManager*& instance() {
    static GameManager* manager = nullptr;
    return manager;
}

constexpr int normalPeriod = 300;
const SEL_SCHEDULE powerClock = QORU_SCHEDULE_SELECTOR(GameManager::updatePowerRestore);
const SEL_SCHEDULE springClock = QORU_SCHEDULE_SELECTOR(GameManager::updateHotSpringTime);

ValueMap plistMap(const std::string& name) { return FileUtils::getInstance()->getValueMapFromFile(name); }
ValueVector plistVector(const std::string& name) { return FileUtils::getInstance()->getValueVectorFromFile(name); }

// Profile integers are kept as 32-bit values; the clock works in 64 bits so that no difference of two
// times can overflow, and stores the result back as before.
int64_t wide(const Value& value) { return value.asInt(); }
Value narrow(int64_t value) { return Value(static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX))); }

} // namespace

GameManager* GameManager::shareGameManager() {
    GameManager*& manager = instance();
    if (!manager)
        manager = new GameManager();
    return manager;
}

void GameManager::purgeGameManager() {
    GameManager*& manager = instance();
    if (!manager)
        return;
    manager->release();
    manager = nullptr;
}

GameManager::GameManager() {
    m_plovex = new Plovex_android();
    m_player = new Player();
    m_gameAudio = new GameAudio();
    m_gameMovie = new GameMovie();

    IsNewWorld = false;
    NumOfStar = 0;

    Scheduler* mainScheduler = Director::getInstance()->getScheduler();
    m_battleScheduler = Scheduler::create();
    m_battleScheduler->retain();
    mainScheduler->scheduleUpdate(m_battleScheduler, 0, false);
    m_battleActionManager = ActionManager::create();
    m_battleActionManager->retain();
    m_battleScheduler->scheduleUpdate(m_battleActionManager, 0, false);

    sceneTag = 0;
    isSevenDay = false;

    readPlist();
    readCSV();
    m_player->setTables(this);

    PerPowerTime = normalPeriod;
    InitedNowPower = NeedShowTreat = NeedShowGift = IsReview = isGuide = false;
    SharedCGID = 0;
    NowTimeFromServer = 0;
    Loaded = false;
    HotSpringTime = 0;
    PowerSecond = 0;
}

// The game never destroys its manager; this runs only when tests or benchmarks drop it.
GameManager::~GameManager() {
    Scheduler* mainScheduler = Director::getInstance()->getScheduler();
    mainScheduler->unscheduleAllForTarget(this);
    mainScheduler->unscheduleUpdate(m_battleScheduler);
    m_battleScheduler->unscheduleUpdate(m_battleActionManager);
    m_battleActionManager->release();
    m_battleScheduler->release();
    m_gameMovie->release();
    m_gameAudio->release();
    m_player->release();
    delete m_plovex;
}

void GameManager::readPlist() {
    monsterMap = plistMap(VeyClass::LocalLanguages("data/monster.plist"));
    fitSkillVec = plistVector(VeyClass::LocalLanguages("data/fitSkill.plist"));
    rewardDailyVec = plistVector(VeyClass::LocalLanguages("data/rewardDaily.plist"));
    rewardDailyRepeatVec = plistVector(VeyClass::LocalLanguages("data/rewardDailyRepeat.plist"));
    rewardPayVec = plistVector(VeyClass::LocalLanguages("data/rewardPay.plist"));
    rewardSpecialPriceMap = plistMap(VeyClass::LocalLanguages("data/rewardSpecialPrice.plist"));
    rewardTaskVec = plistVector(VeyClass::LocalCSVPath("data/rewardTask.plist"));
    otherEventMap = plistMap(VeyClass::LocalLanguages("data/otherEvent.plist"));
    stateEventMap = plistMap(VeyClass::LocalLanguages("data/stateEvent.plist"));
    smallGamesMap = plistMap(VeyClass::LocalCSVPath("data/smallGames.plist"));
    teammateEmotesMap = plistMap(VeyClass::LocalLanguages("data/teammateEmotes.plist"));
    hotSpringsLevelMap = plistMap(VeyClass::LocalLanguages("data/hotSpringsLevel.plist"));
    hotSpringEventMap = plistMap(VeyClass::LocalLanguages("data/hotSpringEvent.plist"));
    eventPhotosMap = plistMap(VeyClass::LocalLanguages("data/eventPhotos.plist"));
    emotePositionMap = plistMap(VeyClass::LocalLanguages("data/emotePosition.plist"));
    foreverLockSectionVec = plistVector(VeyClass::LocalLanguages("data/foreverLockSection.plist"));
    giftProps = plistVector(VeyClass::LocalLanguages("data/giftProps.plist"));
    endEventMap = plistMap(VeyClass::LocalLanguages("data/endEvent.plist"));
    clothesMap = plistMap(VeyClass::LocalLanguages("data/clothes.plist"));
}

void GameManager::readCSV() {
    rewardMap = CCSVParse::creatWithMapMap(VeyClass::LocalCSVPath("csv/reward.csv"));
    fightMap = CCSVParse::creatWithMapMap(VeyClass::LocalCSVPath("csv/fight.csv"));
    endMap = CCSVParse::creatWithMapMap(VeyClass::LocalCSVPath("csv/end.csv"));
    sensitiveWords = wordsOf(FileUtils::getInstance()->getStringFromFile("sensitive.txt"));
}

ValueVector GameManager::wordsOf(const std::string& text) {
    ValueVector words;
    for (std::string& piece : VeyClass::splitToVector(text, "\n")) {
        if (!piece.empty() && piece.back() == '\r')
            piece.pop_back();
        words.push_back(Value(std::move(piece)));
    }
    return words;
}

ValueVector GameManager::getRewardValueMap(const Value& rewardId, const Value& num) {
    ValueMap reward;
    reward["rewardId"] = rewardId;
    reward["num"] = num;
    return ValueVector{Value(std::move(reward))};
}

void GameManager::takeSpringPeriod() {
    const Value& row = valueAt(hotSpringsLevelMap, m_player->forever.hotSpringLevel.asString());
    int period = valueAt(row.asValueMap(), "time").asInt();
    // A level without a positive period is broken data; the current period stays.
    if (period > 0)
        PerPowerTime = period;
}

void GameManager::saveAndAnnounce() {
    m_player->saveProfile();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
}

void GameManager::initNowPower() {
    boPlayer& record = m_player->player;
    int64_t now = VeyClass::getNowTime();
    int64_t timeLine = wide(record.powerTimeLine);
    int64_t springEnd = wide(m_player->forever.hotSpringTimeLine);
    int64_t power = wide(record.power);
    int64_t limit = wide(m_player->forever.limitPower);

    // The device clock went back: stamina is forfeit until it has caught up again.
    if (now < timeLine) {
        record.power = Value(0);
        saveAndAnnounce();
        return;
    }

    if (PerPowerTime <= 0)
        PerPowerTime = normalPeriod;
    int64_t gain = 0;
    if (timeLine < springEnd) {
        takeSpringPeriod();
        if (now < springEnd) {
            gain = (now - timeLine) / PerPowerTime;
        } else {
            gain = (springEnd - timeLine) / PerPowerTime + (now - springEnd) / normalPeriod;
            PerPowerTime = normalPeriod;
        }
    } else {
        PerPowerTime = normalPeriod;
        gain = (now - timeLine) / normalPeriod;
    }

    PowerSecond = 0;
    record.powerTimeLine = narrow(now);
    if (power < limit) {
        power += gain;
        if (power < limit) {
            PowerSecond = static_cast<int>((now - timeLine) % PerPowerTime);
            record.powerTimeLine = narrow(now - PowerSecond);
        } else {
            power = limit;
        }
        record.power = narrow(power);
    }

    InitedNowPower = true;
    saveAndAnnounce();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->unschedule(powerClock, this);
    scheduler->schedule(powerClock, this, 1.0f, false);
}

void GameManager::updatePowerRestore(float) {
    boPlayer& record = m_player->player;
    if (record.power.asInt() >= m_player->forever.limitPower.asInt()) {
        PowerSecond = 0;
        // While full the time line follows the clock, so that a point spent later is counted from then
        // and not from the last point gained.
        record.powerTimeLine = narrow(VeyClass::getNowTime());
        return;
    }
    ++PowerSecond;
    if (PowerSecond >= PerPowerTime) {
        PowerSecond = 0;
        record.power = Value(record.power.asInt() + 1);
        record.powerTimeLine = narrow(VeyClass::getNowTime());
        saveAndAnnounce();
    }
}

void GameManager::initHotSpringTime() {
    boForever& account = m_player->forever;
    int64_t now = VeyClass::getNowTime();
    int64_t springEnd = wide(account.hotSpringTimeLine);
    if (now < springEnd) {
        HotSpringTime = static_cast<int>(std::min<int64_t>(springEnd - now, INT32_MAX));
        stopUpdateHotSpringTime();
        startpUpdateHotSpringTime();
        takeSpringPeriod();
        return;
    }
    PerPowerTime = normalPeriod;
    HotSpringTime = 0;
    account.hotSpringHours = Value(account.hotSpringHours.asInt() + account.hotSpringTimeHour.asInt());
    account.hotSpringTimeHour = Value(0);
    m_player->saveProfile();
}

void GameManager::startpUpdateHotSpringTime() {
    Director::getInstance()->getScheduler()->schedule(springClock, this, 1.0f, false);
}

void GameManager::stopUpdateHotSpringTime() { Director::getInstance()->getScheduler()->unschedule(springClock, this); }

void GameManager::updateHotSpringTime(float) {
    --HotSpringTime;
    if (HotSpringTime < 1) {
        boForever& account = m_player->forever;
        PerPowerTime = normalPeriod;
        stopUpdateHotSpringTime();
        HotSpringTime = 0;
        account.hotSpringHours = Value(account.hotSpringHours.asInt() + account.hotSpringTimeHour.asInt());
        account.hotSpringTimeHour = Value(0);
        m_player->saveProfile();
    }
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("HotSpringTimeChanged");
}

int GameManager::powerFull() const {
    int64_t missing = int64_t(m_player->forever.limitPower.asInt()) - m_player->player.power.asInt();
    if (missing <= 0)
        return 0;
    int64_t seconds = missing * normalPeriod;
    if (HotSpringTime > 0 && PerPowerTime > 0) {
        int64_t inBath = std::min<int64_t>(HotSpringTime / PerPowerTime, missing);
        seconds = inBath * PerPowerTime + (missing - inBath) * normalPeriod;
    }
    return static_cast<int>(std::min<int64_t>(seconds, INT32_MAX));
}

// ---- dialogue events

EventLayer* GameManager::addEvent(qoru::Layer* host, int eventId, int z, bool allowSkip) {
    QORU_FAIL_IF(!host, nullptr, "GameManager: event %d has no host", eventId);
    EventLayer* event = EventLayer::newLayer(eventId, allowSkip);
    QORU_FAIL_IF(!event, nullptr, "GameManager: event %d could not be made", eventId);
    host->addChild(event, z);
    return event;
}

EventLayer* GameManager::addEventWithPersonKey(int companionId, const std::string& key, qoru::Layer* host, int z,
                                               bool allowSkip) {
    const qoru::Value& row = qoru::valueAt(otherEventMap, std::to_string(companionId));
    QORU_FAIL_IF(row.getType() != qoru::Value::Type::MAP, nullptr, "GameManager: no events for companion %d",
                 companionId);
    const qoru::Value& id = qoru::valueAt(row.asValueMap(), key);
    QORU_FAIL_IF(id.isNull(), nullptr, "GameManager: companion %d has no event %s", companionId, key.c_str());
    return addEvent(host, id.asInt(), z, allowSkip);
}
