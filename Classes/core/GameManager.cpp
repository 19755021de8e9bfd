/*
 * Holds what the whole game shares: the profile, the loaded tables, the battle's own scheduler and
 * the stamina and bath clocks. The single instance is made on first use, and its constructor reads
 * the tables before it gives itself to the profile. startGameClocks then starts the clocks:
 * initHotSpringTime sets the bath's countdown, and initNowPower credits the stamina gained while
 * the game was away. Both work on PerPowerTime, the seconds one point takes, which changes when a
 * bath begins or ends. The remaining methods grant offers and unlocks through the profile or put
 * overlays on a host node.
 */
#include "core/GameManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "battle/GameMovie.h"
#include "bridge/Plovex_android.h"
#include "core/CCSVParse.h"
#include "core/GameAudio.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "core/VeyUserDefault.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/base/FrameHooks.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "server/FriendsGiftListener.h"
#include "story/EventLayer.h"
#include "story/sectionGameMain.h"
#include "ui/ChapterTransitionLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/cloudLayer.h"

using namespace qoru;

namespace {

// Handed out by reference so that purgeGameManager can clear the pointer itself; the next
// shareGameManager call then makes a new manager.
GameManager*& instance() {
    static GameManager* manager = nullptr;
    return manager;
}

// Seconds per stamina point outside the bath; takeSpringPeriod puts the bath level's own period in
// its place.
constexpr int normalPeriod = 300;
const SEL_SCHEDULE powerClock = QORU_SCHEDULE_SELECTOR(GameManager::updatePowerRestore);
const SEL_SCHEDULE springClock = QORU_SCHEDULE_SELECTOR(GameManager::updateHotSpringTime);

ValueMap plistMap(const std::string& name) { return FileUtils::getInstance()->getValueMapFromFile(name); }
ValueVector plistVector(const std::string& name) { return FileUtils::getInstance()->getValueVectorFromFile(name); }

// Counts of the profile are kept as 32-bit values; the clock works in 64 bits so that no difference of
// two times can overflow, and stores a count back in 32 bits and a time stamp whole.
Value narrow(int64_t value) { return Value(clampToInt(value)); }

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

    m_battleScheduler = Scheduler::create();
    // Held by the manager until the matching release in the destructor, as is the action manager
    // below.
    m_battleScheduler->retain();
    // Ticked by a frame hook rather than by the director's scheduler, which a reset of the director
    // empties: the manager outlives any reset, and so must the battle's clock.
    m_battleTick = FrameHooks::add([this] {
        Director* director = Director::getInstance();
        // The battle stands still while the director is paused. This scheduler is not driven by
        // the director's, so the time scale is applied by hand: a frame of 0.02 seconds at scale 2
        // moves the battle by 0.04.
        if (!director->isPaused())
            m_battleScheduler->update(director->getDeltaTime() * director->getScheduler()->getTimeScale());
    });
    m_battleActionManager = ActionManager::create();
    m_battleActionManager->retain();
    // Battle actions run on the battle scheduler, so they pause and speed up together with it.
    m_battleScheduler->scheduleUpdate(m_battleActionManager, 0, false);

    sceneTag = 0;
    isSevenDay = false;

    readPlist();
    readCSV();
    // Comes after both reads, so the profile is given a manager whose tables are already filled.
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
    // The scheduled clocks and the frame hook both call into this object, so they are taken down
    // before anything they use is released.
    mainScheduler->unscheduleAllForTarget(this);
    FrameHooks::remove(m_battleTick);
    m_battleScheduler->unscheduleUpdate(m_battleActionManager);
    m_battleActionManager->release();
    m_battleScheduler->release();
    m_gameMovie->release();
    m_gameAudio->release();
    m_player->release();
    delete m_plovex;
}

FriendsGiftListener* GameManager::getFriendsGiftListener() {
    // Made on the first request and owned by the manager; callers get a plain pointer that they
    // must not delete.
    if (!m_friendsGiftListener)
        m_friendsGiftListener = std::make_unique<FriendsGiftListener>();
    return m_friendsGiftListener.get();
}

// rewardTask and smallGames find their path through LocalCSVPath, the other tables through
// LocalLanguages. A new table has to go through the helper that matches where its file lies.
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
    // Without words in the list the names players choose pass unfiltered; that is said once, here.
    ReadFailure failure{};
    std::optional<std::string> words = FileUtils::getInstance()->readData("sensitive.txt", &failure);
    sensitiveWords = wordsOf(words.value_or(""));
    // This also holds for a list without entries, so a file of blank lines and one with no words
    // at all are reported alike.
    bool empty = std::all_of(sensitiveWords.begin(), sensitiveWords.end(),
                             [](const Value& word) { return word.asString().empty(); });
    if (!words)
        log("GameManager: forbidden-word list sensitive.txt %s; names are not filtered", describeReadFailure(failure));
    else if (empty)
        log("GameManager: forbidden-word list sensitive.txt is empty; names are not filtered");
}

ValueVector GameManager::wordsOf(const std::string& text) {
    ValueVector words;
    for (std::string& piece : VeyClass::splitToVector(text, "\n")) {
        // A file with "\r\n" line ends leaves the carriage return on each piece; kept, it would
        // become part of the word and spoil every comparison.
        if (!piece.empty() && piece.back() == '\r')
            piece.pop_back();
        words.push_back(Value(std::move(piece)));
    }
    return words;
}

// Wraps one reward in a list of one element, the form addAlertwithReward takes.
ValueVector GameManager::getRewardValueMap(const Value& rewardId, const Value& num) {
    ValueMap reward;
    reward["rewardId"] = rewardId;
    reward["num"] = num;
    return ValueVector{Value(std::move(reward))};
}

// The table is keyed by the level as text, and its "time" becomes the seconds per stamina point.
void GameManager::takeSpringPeriod() {
    const Value& row = valueAt(hotSpringsLevelMap, m_player->forever.hotSpringLevel.asString());
    int period = valueAt(row.asValueMap(), "time").asInt();
    // A level without a positive period is broken data; the current period stays.
    if (period > 0)
        PerPowerTime = period;
}

void GameManager::saveAndAnnounce() {
    // Saved before the event goes out, so a listener that looks at the store finds the new values.
    m_player->saveProfile();
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
}

void GameManager::initNowPower() {
    boPlayer& record = m_player->player;
    int64_t now = VeyClass::getNowTime();
    int64_t timeLine = record.powerTimeLine.asInt64();
    int64_t springEnd = m_player->forever.hotSpringTimeLine.asInt64();
    int64_t power = record.power.asInt();
    int64_t limit = m_player->forever.limitPower.asInt();

    // The device clock went back: stamina is forfeit until it has caught up again.
    if (now < timeLine) {
        record.power = Value(0);
        saveAndAnnounce();
        // InitedNowPower stays false and the time line stays as it was, so startGameClocks tries
        // again the next time it is called.
        return;
    }

    if (PerPowerTime <= 0)
        PerPowerTime = normalPeriod;
    int64_t gain = 0;
    // A time line before the bath's end means that the time from there up to that end counts at
    // the bath's faster or slower period.
    if (timeLine < springEnd) {
        takeSpringPeriod();
        if (now < springEnd) {
            gain = (now - timeLine) / PerPowerTime;
        } else {
            // The two stretches are counted apart, each rounded down. With a time line of 1000, a
            // bath ending at 1600 at 100 seconds per point and a clock of 2200, this gives 600 /
            // 100 + 600 / 300 = 8 points.
            gain = (springEnd - timeLine) / PerPowerTime + (now - springEnd) / normalPeriod;
            PerPowerTime = normalPeriod;
        }
    } else {
        PerPowerTime = normalPeriod;
        gain = (now - timeLine) / normalPeriod;
    }

    PowerSecond = 0;
    record.powerTimeLine = Value(now);
    // Stamina already at or above the limit is left as it is, not cut down; only the time line
    // moves up to now.
    if (power < limit) {
        power += gain;
        if (power < limit) {
            PowerSecond = static_cast<int>((now - timeLine) % PerPowerTime);
            record.powerTimeLine = Value(now - PowerSecond);
        } else {
            // Points beyond the limit are dropped along with the seconds toward the next one, so a
            // long absence fills the bar and no more.
            power = limit;
        }
        record.power = narrow(power);
    }

    InitedNowPower = true;
    saveAndAnnounce();
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Removing the old timer first lets a repeated call start the clock afresh.
    scheduler->unschedule(powerClock, this);
    scheduler->schedule(powerClock, this, 1.0f, false);
}

// Runs once a second after initNowPower has scheduled it, and counts seconds in PowerSecond until
// a point is due.
void GameManager::updatePowerRestore(float) {
    boPlayer& record = m_player->player;
    if (record.power.asInt() >= m_player->forever.limitPower.asInt()) {
        PowerSecond = 0;
        // While full the time line follows the clock, so that a point spent later is counted from then
        // and not from the last point gained.
        record.powerTimeLine = Value(VeyClass::getNowTime());
        return;
    }
    ++PowerSecond;
    if (PowerSecond >= PerPowerTime) {
        PowerSecond = 0;
        record.power = Value(record.power.asInt() + 1);
        // Stored with each new point, so that after a restart initNowPower counts from this moment
        // and does not credit the same seconds twice.
        record.powerTimeLine = Value(VeyClass::getNowTime());
        saveAndAnnounce();
    }
}

// Resumes a bath that is still running, or closes one whose end has passed. Closing adds the hours
// of the bath to the total and sets them to 0, so calling this again adds nothing more.
void GameManager::initHotSpringTime() {
    boForever& account = m_player->forever;
    int64_t now = VeyClass::getNowTime();
    int64_t springEnd = account.hotSpringTimeLine.asInt64();
    if (now < springEnd) {
        // The difference is cut to the 32-bit range before the cast, since a far-off end time
        // would not fit the countdown.
        HotSpringTime = static_cast<int>(std::min<int64_t>(springEnd - now, INT32_MAX));
        // Stopped before it is started, so the countdown begins again from a fresh timer.
        stopUpdateHotSpringTime();
        startpUpdateHotSpringTime();
        takeSpringPeriod();
        return;
    }
    PerPowerTime = normalPeriod;
    HotSpringTime = 0;
    // The sum stops at the ends of the integer range instead of wrapping round.
    account.hotSpringHours = Value(addSaturated(account.hotSpringHours.asInt(), account.hotSpringTimeHour.asInt()));
    account.hotSpringTimeHour = Value(0);
    m_player->saveProfile();
}

void GameManager::startpUpdateHotSpringTime() {
    Director::getInstance()->getScheduler()->schedule(springClock, this, 1.0f, false);
}

void GameManager::stopUpdateHotSpringTime() { Director::getInstance()->getScheduler()->unschedule(springClock, this); }

// Counts down one per tick. At the end it does the same closing as initHotSpringTime and puts
// stamina back on the normal period.
void GameManager::updateHotSpringTime(float) {
    --HotSpringTime;
    if (HotSpringTime < 1) {
        boForever& account = m_player->forever;
        PerPowerTime = normalPeriod;
        stopUpdateHotSpringTime();
        HotSpringTime = 0;
        account.hotSpringHours = Value(addSaturated(account.hotSpringHours.asInt(), account.hotSpringTimeHour.asInt()));
        account.hotSpringTimeHour = Value(0);
        m_player->saveProfile();
    }
    // Sent on every tick, the last included, so listeners also see the countdown at 0.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("HotSpringTimeChanged");
}

// Seconds until stamina is full, counted in whole points; the seconds already in PowerSecond do
// not enter. With 10 points missing and 500 seconds of bath left at 100 per point, 5 points come
// in the bath and 5 after it: 500 + 1500 = 2000.
int GameManager::powerFull() const {
    int64_t missing = int64_t(m_player->forever.limitPower.asInt()) - m_player->player.power.asInt();
    if (missing <= 0)
        return 0;
    int64_t seconds = missing * normalPeriod;
    if (HotSpringTime > 0 && PerPowerTime > 0) {
        // No more points are counted in the bath than are missing, which keeps the remainder from
        // going negative.
        int64_t inBath = std::min<int64_t>(HotSpringTime / PerPowerTime, missing);
        seconds = inBath * PerPowerTime + (missing - inBath) * normalPeriod;
    }
    return static_cast<int>(std::min<int64_t>(seconds, INT32_MAX));
}

// ---- dialogue events

EventLayer* GameManager::addEvent(qoru::Layer* host, int eventId, int z, bool allowSkip) {
    // A null result means that nothing was added; openEvent relies on it to report that the event
    // could not be played.
    QORU_FAIL_IF(!host, nullptr, "GameManager: event %d has no host", eventId);
    EventLayer* event = EventLayer::newLayer(eventId, allowSkip);
    QORU_FAIL_IF(!event, nullptr, "GameManager: event %d could not be made", eventId);
    host->addChild(event, z);
    return event;
}

EventLayer* GameManager::addEventWithPersonKey(int companionId, const std::string& key, qoru::Layer* host, int z,
                                               bool allowSkip) {
    const qoru::Value& row = qoru::valueAt(otherEventMap, std::to_string(companionId));
    // Checked before the row is read as a map; a companion without a row ends here with a log
    // line.
    QORU_FAIL_IF(row.getType() != qoru::Value::Type::MAP, nullptr, "GameManager: no events for companion %d",
                 companionId);
    const qoru::Value& id = qoru::valueAt(row.asValueMap(), key);
    // Without this check a missing key would go on as a number and ask for an event nobody named.
    QORU_FAIL_IF(id.isNull(), nullptr, "GameManager: companion %d has no event %s", companionId, key.c_str());
    return addEvent(host, id.asInt(), z, allowSkip);
}

// ---- daily special offers and unlock-all

namespace {

// One offer record of a pool entry; nothing when the entry lacks its two dictionaries.
std::optional<ValueMap> offerOf(const Value& entry, int zhekou) {
    if (entry.getType() != Value::Type::MAP)
        return std::nullopt;
    const Value& exchance = valueAt(entry.asValueMap(), "exchance");
    const Value& diamond = valueAt(entry.asValueMap(), "diamond");
    if (exchance.getType() != Value::Type::MAP || diamond.getType() != Value::Type::MAP)
        return std::nullopt;
    // Flattens the entry: "exchance" gives the goods and "diamond" the price. "getted" starts at 0
    // in each new offer.
    return ValueMap{{"rewardId", valueAt(exchance.asValueMap(), "rewardId")},
                    {"rewardNum", valueAt(exchance.asValueMap(), "num")},
                    {"coinId", valueAt(diamond.asValueMap(), "rewardId")},
                    {"coinNum", valueAt(diamond.asValueMap(), "num")},
                    {"getted", Value(0)},
                    {"zhekou", Value(zhekou)}};
}

// Picks one entry of the group at random, stores its offer under the offered goods id and takes the
// entry out of the group. An empty group gives no offer.
void drawOffer(ValueVector& group, int zhekou, ValueMap& offers) {
    if (group.empty()) {
        log("GameManager: the special-offer group of discount %d has too few entries", zhekou);
        return;
    }
    size_t index = static_cast<size_t>(Random::shared().below(static_cast<int>(group.size())));
    if (std::optional<ValueMap> offer = offerOf(group[index], zhekou)) {
        // The id is copied out before the offer is moved into the table. Offers are keyed by it,
        // so a second offer of the same goods replaces the first.
        std::string id = valueAt(*offer, "rewardId").asString();
        offers[id] = Value(std::move(*offer));
    } else {
        log("GameManager: a special offer without \"exchance\" or \"diamond\" is skipped");
    }
    // Taking the entry out keeps a second draw from the same group from picking it again, and a
    // malformed entry is removed too.
    group.erase(group.begin() + static_cast<std::ptrdiff_t>(index));
}

// Returns a copy, so the draws shrink only that copy and the loaded table stays whole for the next
// day. A missing group, or one that is no list, comes back empty.
ValueVector groupOf(const ValueMap& pool, const char* name) {
    const Value& group = valueAt(pool, name);
    return group.getType() == Value::Type::VECTOR ? group.asValueVector() : ValueVector{};
}

// Opens sections 1 to count of the chapter. A section with a record keeps it (a locked one becomes
// open); a section without one gets the opening record, open.
void openChapterKeepingProgress(Player& profile, int chapter, int count) {
    // opening receives the fresh records and current holds the saved ones; the loop prefers the
    // saved record wherever there is one.
    ValueMap opening;
    profile.openNewWord(opening, chapter, count);
    ValueMap current = profile.getBigWorldMap(chapter);
    for (int section = 1; section <= count; ++section) {
        std::string key = std::to_string(section);
        const Value& kept = valueAt(current, key);
        ValueMap record = kept.getType() == Value::Type::MAP ? kept.asValueMap() : opening[key].asValueMap();
        // Only a missing or negative value is changed: -1 becomes 0, while 2 stays 2, so progress
        // already made is kept.
        auto unlock = record.find("unlock");
        if (unlock == record.end() || unlock->second.asInt() < 0)
            record["unlock"] = Value(0);
        profile.setWordWithIDforDict(chapter, section, std::move(record));
    }
}

// Keeps each id in the list at most once, so repeating a grant does not lengthen it.
void appendOnce(ValueVector& list, int id) {
    if (!VeyClass::containsValueVector(list, Value(id)))
        list.push_back(Value(id));
}

} // namespace

// Draws a new set of offers at most once a day, using the stored day as the mark. It changes the
// record only in memory; the caller has to save the profile.
void GameManager::getSpecialRewardMap() {
    boPlayer& record = m_player->player;
    int64_t today = VeyClass::getTodayTime();
    if (record.rewardSpecialPriceTime.asInt64() >= today)
        return;
    ValueMap offers;
    ValueVector five = groupOf(rewardSpecialPriceMap, "5");
    ValueVector three = groupOf(rewardSpecialPriceMap, "3");
    ValueVector six = groupOf(rewardSpecialPriceMap, "6");
    // Two draws come from group "3" and one each from "5" and "6", so a day has at most four
    // offers.
    drawOffer(three, 30, offers);
    drawOffer(three, 30, offers);
    drawOffer(five, 50, offers);
    drawOffer(six, 60, offers);
    record.rewardSpecialMap = std::move(offers);
    record.rewardSpecialPriceTime = Value(today);
}

// Grants in two parts: purchases, goods, pictures and small games go to the account at once,
// companions and chapters to the story when it is ready. The lists guard against duplicates, but
// addGoods is called again on every run.
void GameManager::GuangDianBomb() {
    Player& profile = *m_player;
    boForever& account = profile.forever;
    for (int pack : {11, 15, 16, 19, 20})
        appendOnce(account.IAPValueVector, pack);

    std::vector<int> goods;
    // The two ranges and the single ids add up to 7 + 15 + 9 = 31 goods.
    for (int id = 27; id <= 33; ++id)
        goods.push_back(id);
    for (int id = 42; id <= 56; ++id)
        goods.push_back(id);
    goods.insert(goods.end(), {58, 65, 66, 68, 72, 73, 74, 76, 78});
    for (int id : goods)
        profile.addGoods(id, 1);

    // The table is unordered; the people go in the order of their ids so that the album's order is the same
    // on every run.
    std::vector<std::string> people;
    for (const auto& [person, pictures] : eventPhotosMap)
        people.push_back(person);
    // Compared as numbers, so "9" comes before "10". Keys that read as the same number, such as
    // "01" and "1", fall back to text order, which keeps the result fixed.
    std::sort(people.begin(), people.end(), [](const std::string& a, const std::string& b) {
        return textToInt(a) != textToInt(b) ? textToInt(a) < textToInt(b) : a < b;
    });
    for (const std::string& person : people) {
        const Value& pictures = eventPhotosMap.at(person);
        // An entry that is not a list of pictures is skipped and the other people still get
        // theirs.
        if (pictures.getType() != Value::Type::VECTOR)
            continue;
        for (const Value& picture : pictures.asValueVector())
            if (!VeyClass::containsValueVector(account.photoEventArray, picture))
                account.photoEventArray.push_back(picture);
    }

    for (int game = 2; game <= 6; ++game)
        appendOnce(account.smallGamesUnlock, game);

    // Companions and chapters live in the game record; written before it is loaded they would be lost or,
    // worse, overwrite the saved story, so they wait for it.
    if (!profile.isGameRecordReady())
        log("GameManager: the story is not loaded; the unlock-all grant opens companions and chapters when it is");
    profile.whenGameRecordReady([](Player& story) {
        for (int id = 6; id <= 14; ++id)
            story.newTeammateWithId(std::to_string(id));
        // The number of entries in each chapter's list decides how many sections are opened, so
        // the tables set the extent and not this code.
        for (int chapter = 1; chapter <= 9; ++chapter)
            openChapterKeepingProgress(story, chapter,
                                       static_cast<int>(sectionGameMain::readPlistOfChapter(chapter, 0).size()));
        // Chapter 10 is read with 2, the same value stored here as endWordNum, while chapters 1 to
        // 9 are read with 0. The two must be changed together.
        story.player.endWordNum = Value(2);
        openChapterKeepingProgress(story, 10, static_cast<int>(sectionGameMain::readPlistOfChapter(10, 2).size()));
    });
    profile.saveProfile();
}

namespace {

// The overlay at the host's origin; a failed overlay or a missing host logs and adds nothing.
void putOnHost(Node* host, Node* overlay, int z, const char* what) {
    // Reports the failure without returning it, so callers that go on to use the overlay have to
    // test both pointers themselves.
    QORU_FAIL_IF_VOID(!host, "GameManager: no host for the %s", what);
    QORU_FAIL_IF_VOID(!overlay, "GameManager: the %s could not be made", what);
    overlay->setPosition(0, 0);
    host->addChild(overlay, z);
}

} // namespace

void GameManager::addALertWithStr(Node* host, const std::string& text) {
    putOnHost(host, PopUpLayer::createWithPrompt(text), alertZ, "toast");
}

void GameManager::addAlertwithReward(Node* host, const ValueVector& rewardList) {
    putOnHost(host, PopUpLayer::createWithMap(rewardList), alertZ, "reward display");
}

void GameManager::addAlertwithRewardArray(Node* host, const ValueVector& rewardLists) {
    putOnHost(host, PopUpLayer::createWithVector(rewardLists), alertZ, "reward sequence");
}

void GameManager::addNoItemTipsLayer(Node* host, int kind) {
    QORU_FAIL_IF_VOID(!host, "GameManager: no host for the not-enough prompt");
    // Does not go through putOnHost, because the prompt must be filled for its kind between the
    // check and the moment it is added.
    PopUpLayer* prompt = PopUpLayer::createPopUpLayer();
    QORU_FAIL_IF_VOID(!prompt, "GameManager: the not-enough prompt could not be made");
    prompt->initNoItemLayer(kind);
    host->addChild(prompt, overlayZ);
}

void GameManager::addCloudwithLayer(Node* host, Node* layer) {
    cloudLayer* curtain = cloudLayer::creatWithLayer(layer);
    putOnHost(host, curtain, overlayZ, "cloud curtain");
    // The animation starts only once the curtain is on its host; putOnHost has already logged a
    // missing one.
    if (curtain && host)
        curtain->animationIn();
}

void GameManager::addCloudWithScene(Node* host, Scene* scene) {
    cloudLayer* curtain = cloudLayer::creatWithScene(scene);
    putOnHost(host, curtain, overlayZ, "cloud curtain");
    if (curtain && host)
        curtain->animationIn();
}

// This curtain carries no scene or layer to go to and plays only the outward animation, where the
// two methods above play the inward one.
void GameManager::addCloudBegan(Node* host) {
    cloudLayer* curtain = cloudLayer::create();
    putOnHost(host, curtain, overlayZ, "cloud curtain");
    if (curtain && host)
        curtain->animationOut();
}

void GameManager::addChapterTransitionAnimationWithScene(Node* host, Scene* scene, int chapter) {
    ChapterTransitionLayer* curtain = ChapterTransitionLayer::creatWithScene(scene, chapter);
    putOnHost(host, curtain, overlayZ, "chapter curtain");
    if (curtain && host)
        curtain->animationIn();
}

void GameManager::addChapterTransitionAnimationBegan(Node* host, int chapter) {
    // The overload without a scene makes a curtain that only opens, the counterpart of the closing
    // one above.
    ChapterTransitionLayer* curtain = ChapterTransitionLayer::creatWithScene(chapter);
    putOnHost(host, curtain, overlayZ, "chapter curtain");
    if (curtain && host)
        curtain->animationOut();
}

// Turns sound off or on and stores the choice at once. Turning it off also clears the current
// music, so playMusci does not take the same number for one still playing when sound comes back.
void GameManager::toggleSounds() {
    VeyUserDefault* store = VeyUserDefault::shared();
    if (store->loadBool("ismusic")) {
        store->saveBool("ismusic", false);
        store->flush();
        m_gameAudio->stopMusic();
    } else {
        // Must be stored before playMusci is called, since that reads the flag and returns without
        // playing while it is off.
        store->saveBool("ismusic", true);
        store->flush();
        m_gameAudio->playMusci(soundOnMusic);
    }
}
