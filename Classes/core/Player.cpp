/*
 * Holds the profile in two halves, the account (forever) and the story's game record (player), and
 * moves both to and from the key-value store. The constructor fills only the account; loadProfile
 * or newGameFile makes the record ready, and until then saves leave the stored record alone and
 * queued grants wait. Lists and maps are stored as text, so a number put into one comes back as a
 * string and is read with asInt. Changes to goods, sections and events stay in memory until a
 * save, while the companion methods also hand their map to the store at once.
 */
#include "core/Player.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "core/VeyClass.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Log.h"
#include "platform/engine/FileUtils.h"

using qoru::addSaturated;
using qoru::Value;
using qoru::ValueMap;
using qoru::ValueVector;

namespace {

// Worn and owned in a new game, and put back by loadPhotoFile when a save's clothes lack it.
constexpr int clothOfANewGame = 27;
// Upper bound of a companion's "like" in teammateAttributeWithId: 115 raised by 10 is stored as
// 120.
constexpr int likeCeiling = 120;
// Copied from the companion table whenever newTeammateWithId or getteammateWithId builds its
// result, and kept out of the saved record, so a changed table also reaches companions of older
// saves.
constexpr const char* displayMembers[] = {"name",         "normalAttackAni",   "critAttackAni",   "normalFly",
                                          "critFly",      "normalAttackmusic", "critAttackmusic", "normalFlymusic",
                                          "critFlymusic", "specialGift"};

VeyUserDefault* store() { return VeyUserDefault::shared(); }

std::string worldKey(int chapter) { return "WorldMap" + std::to_string(chapter); }

// Chapter 3, section 12 gives "3-12"; the dash keeps it apart from chapter 31, section 2, which
// gives "31-2".
std::string eventMapKey(int chapter, int section) { return std::to_string(chapter) + "-" + std::to_string(section); }

std::string teammateKey(const std::string& id) { return "teammate" + id; }

// The game record's integers, in the order a save writes them (a new file keeps that order). Time
// stamps are kept in 64 bits, so that they run on after January 2038.
struct RecordInteger {
    const char* key;
    // The pointer to member lets saving and loading walk the same table, so the two cannot
    // disagree about a key or its width.
    Value boPlayer::*field;
    bool stamp;
};
// A field added here is both saved and loaded; newGameFile must still give it a starting value, or
// a second new game would keep the first one's.
const RecordInteger gameRecordIntegers[] = {
    {"age", &boPlayer::age, false},
    {"level", &boPlayer::level, false},
    {"power", &boPlayer::power, false},
    {"powerElite", &boPlayer::powerElite, false},
    {"powerTimeLine", &boPlayer::powerTimeLine, true},
    {"attack", &boPlayer::attack, false},
    {"clothId", &boPlayer::clothId, false},
    {"defense", &boPlayer::defense, false},
    {"hp", &boPlayer::hp, false},
    {"endWordNum", &boPlayer::endWordNum, false},
    {"exp", &boPlayer::exp, false},
    {"crit", &boPlayer::crit, false},
    {"rewardSpecialPriceTime", &boPlayer::rewardSpecialPriceTime, true},
    {"ChallengeTime", &boPlayer::ChallengeTime, true},
    {"lastEndID", &boPlayer::lastEndID, false},
    {"giveGiftNum", &boPlayer::giveGiftNum, false},
    {"cureNum", &boPlayer::cureNum, false},
    {"lastShowTVAds", &boPlayer::lastShowTVAds, true},
    {"timesOfInStartScene", &boPlayer::timesOfInStartScene, false},
    {"yingMoLike", &boPlayer::yingMoLike, false},
};

// A number of a damaged save beyond the range the game computes with is read as the nearest number
// within it, as a number inside a record is.
int64_t loadWithin(const char* key, int64_t lowest, int64_t highest) {
    int64_t stored = store()->loadInt64(key);
    int64_t kept = std::clamp(stored, lowest, highest);
    // The correction lives in memory and in the log; the store keeps the old number until the next
    // save writes the field.
    if (kept != stored)
        qoru::log("Player: \"%s\" %lld of the save is out of range; read as %lld", key, static_cast<long long>(stored),
                  static_cast<long long>(kept));
    return kept;
}

void saveStamp(const char* key, const Value& stamp) { store()->saveInt64(key, stamp.asInt64()); }
Value loadStamp(const char* key) { return Value(loadWithin(key, -Player::stampLimit, Player::stampLimit)); }
// Counts are written in 32 bits; a larger one in a save stops at the nearest 32-bit value.
Value loadCount(const char* key) { return Value(static_cast<int>(loadWithin(key, INT_MIN, INT_MAX))); }

} // namespace

// Neither branch fills the game record. Code that needs it before loadProfile or newGameFile has
// run must go through whenGameRecordReady.
Player::Player() {
    VeyUserDefault* defaults = store();
    // An account saved while the title showed (a payment before the first game) has no "playerInfo"
    // yet, but it is the player's and must be loaded, not replaced.
    if (defaults->loadBool("playerInfo") || defaults->hasKey("gold")) {
        loadPhotoFile();
    } else {
        // The new account exists in memory only: the flush below writes the two sound switches,
        // not "playerInfo" or "gold". Until a profile save adds those keys, the next launch takes
        // this branch again.
        newWorld();
        defaults->saveBool("ismusic", true);
        defaults->saveBool("iseffect", true);
        defaults->flush();
    }
}

Player::~Player() = default;

void Player::newWorld() {
    // Resets the account in memory and writes nothing. The game record and fileNum are left as
    // they are; newGameFile is the counterpart for the record.
    boForever& f = forever;
    version = Value("1.1");
    f.haveSevenGiftVector.clear();
    f.bagMap.clear();
    f.rewardDailyNumber = Value(0);
    f.rewardDailylTime = Value(0);
    f.gold = Value(20000);
    f.limitPower = Value(50);
    f.diamond = Value(20);
    f.hotSpringLevel = Value(1);
    f.hotSpringHours = Value(0);
    f.priceNumber = Value(0);
    f.rewardDailyRepeatNumber = Value(0);
    f.rewardDailyRepetTime = Value(0);
    f.photoEventArray.clear();
    f.completeTask.clear();
    f.clothesArray = ValueVector{Value(clothOfANewGame)};
    f.smallGamesUnlock.clear();
    f.smallGamesEvents.clear();
    f.IAPValueVector.clear();
    f.IAPValueMap.clear();
    // Six zeros, so that indexes 0 to 5 exist before the first load replaces the list with what
    // the save holds.
    f.smallGamesTime = ValueVector(6, Value(0));
    f.firstBuyDiamond = Value(0);
    f.totalPriceVector.clear();
    f.BuyDiamondIDVec.clear();
    f.hotSpringTimeLine = Value(0);
    f.hotSpringPersonID = Value(0);
    f.hotSpringTimeHour = Value(0);
    f.highestScoreOfSmallGameMap.clear();
    f.newRewardDailyTime = Value(0);
    f.newRewardDailyNumber = Value(0);
    f.newRewardDailyTotalNumber = Value(0);
    f.sharedCGIDVec.clear();
    f.lastOpenJinNangTime = Value(0);
    f.lastOpenLiHeTime = Value(0);
}

void Player::newGameFile() {
    boPlayer& p = player;
    // Must be set before the companions join below: with the flag down, newTeammateWithId would
    // queue them instead of adding them, and the queue run at the end would only queue them again.
    gameRecordReady_ = true;
    p.name = Value(" ");
    p.age = Value(12);
    p.power = Value(50);
    p.powerElite = Value(0);
    p.powerTimeLine = Value(0);
    p.level = Value(1);
    p.attack = Value(0);
    p.clothId = Value(clothOfANewGame);
    p.defense = Value(0);
    p.hp = Value(0);
    p.crit = Value(0);
    p.exp = Value(0);
    p.endWordNum = Value(1);
    p.rewardSpecialPriceTime = Value(0);
    p.ChallengeTime = Value(0);
    p.lastEndID = Value(0);
    p.giveGiftNum = Value(0);
    p.cureNum = Value(0);
    p.lastShowTVAds = Value(0);
    p.timesOfInStartScene = Value(0);
    p.yingMoLike = Value(0);
    p.EventArray.clear();
    p.attackVector.clear();
    // Emptied before companions 2 and 4 join, because newTeammateWithId leaves an owned companion
    // untouched and would carry the old game's level and hp into the new one.
    p.teammatesMap.clear();
    for (int chapter = 1; chapter <= 10; ++chapter)
        worldMap(chapter)->clear();
    p.teammatesList.clear();
    p.rewardSpecialMap.clear();
    p.EventMap.clear();
    p.ChooseIDMap.clear();
    // Each of these calls hands the companion map to the store, so the stored companions are
    // replaced here, ahead of the rest of the record, which waits for a save.
    newTeammateWithId("2");
    newTeammateWithId("4");
    // Comes last so that waiting grants land on the finished record and are not wiped by the
    // resets above. Unlike loadProfile, this method does not save afterwards.
    runWaitingGrants();
}

void Player::whenGameRecordReady(std::function<void(Player&)> grant) {
    // A ready record gets the grant before this call returns; otherwise the grant is held in
    // memory only and runs once, in the order of arrival, when the record becomes ready.
    if (gameRecordReady_)
        grant(*this);
    else
        waitingGrants_.push_back(std::move(grant));
}

bool Player::runWaitingGrants() {
    if (waitingGrants_.empty())
        return false;
    // The queue is taken over and emptied before anything runs, so a grant that queues another one
    // adds to the member list and does not grow the vector being walked.
    std::vector<std::function<void(Player&)>> grants = std::move(waitingGrants_);
    waitingGrants_.clear();
    for (std::function<void(Player&)>& grant : grants)
        grant(*this);
    // True tells the caller that the profile may have changed and is worth saving.
    return true;
}

// ---- persistence

void Player::saveGameRecord() {
    // Fills the store without flushing it; saveProfile calls saveWorldProfile next, and the flush
    // there covers both halves.
    VeyUserDefault* s = store();
    const boPlayer& p = player;
    // The constructor looks for this flag to tell a saved profile from a first launch. An account
    // saved without a game record lacks it and is recognised by its "gold" key.
    s->saveBool("playerInfo", true);
    s->saveString("fileNum", fileNum.asString());
    s->saveString("version", version.asString());
    s->saveString("name", p.name.asString());
    for (const RecordInteger& integer : gameRecordIntegers) {
        if (integer.stamp)
            saveStamp(integer.key, p.*integer.field);
        else
            s->saveInt(integer.key, (p.*integer.field).asInt());
    }
    writeArray(p.teammatesList, "teammatesList");
    writeMapWithMap(p.rewardSpecialMap, "rewardSpecialMap");
    writeArray(p.EventArray, "EventArray");
    writeArray(p.attackVector, "attackVector");
    writeMapWithMap(p.teammatesMap, "teammatesMap");
    for (int chapter = 1; chapter <= 10; ++chapter)
        writeMapWithMap(*worldMap(chapter), worldKey(chapter));
    writeMapWithVector(p.EventMap, "EventMap");
    writeDict(p.ChooseIDMap, "ChooseIDMap");
}

bool Player::saveProfile() {
    // Before the record is read, its fields in memory are not the player's story, and writing them
    // would replace the saved one. The account is always in memory, so it can be saved at any
    // time.
    if (gameRecordReady_)
        saveGameRecord();
    else
        qoru::log("Player: the game record is not loaded yet; saving the account only");
    return saveWorldProfile();
}

bool Player::saveWorldProfile() {
    // Handles the account half alone and never touches the record's keys, which makes it usable
    // before a story is loaded. A field added to boForever needs a line here, one in loadPhotoFile
    // and one in newWorld.
    VeyUserDefault* s = store();
    const boForever& f = forever;
    s->saveInt("rewardDailyNumber", f.rewardDailyNumber.asInt());
    saveStamp("rewardDailylTime", f.rewardDailylTime);
    writeArray(f.haveSevenGiftVector, "haveSevenGiftVector");
    writeDict(f.bagMap, "bagMap");
    s->saveInt("gold", f.gold.asInt());
    s->saveInt("limitPower", f.limitPower.asInt());
    s->saveInt("diamond", f.diamond.asInt());
    s->saveInt("hotSpringLevel", f.hotSpringLevel.asInt());
    s->saveInt("hotSpringHours", f.hotSpringHours.asInt());
    s->saveInt("priceNumber", f.priceNumber.asInt());
    writeArray(f.photoEventArray, "photoEventArray");
    writeArray(f.clothesArray, "clothesArray");
    writeArray(f.smallGamesTime, "smallGamesTime");
    writeArray(f.smallGamesEvents, "smallGamesEvents");
    writeArray(f.smallGamesUnlock, "smallGamesUnlock");
    writeArray(f.completeTask, "completeTask");
    writeArray(f.IAPValueVector, "IAPValueVector");
    writeDict(f.IAPValueMap, "IAPValueMap");
    writeArray(f.totalPriceVector, "totalPriceVector");
    s->saveInt("rewardDailyRepeatNumber", f.rewardDailyRepeatNumber.asInt());
    saveStamp("rewardDailyRepetTime", f.rewardDailyRepetTime);
    s->saveInt("firstBuyDiamond", f.firstBuyDiamond.asInt());
    writeArray(f.BuyDiamondIDVec, "BuyDiamondIDVec");
    saveStamp("hotSpringTimeLine", f.hotSpringTimeLine);
    s->saveInt("hotSpringPersonID", f.hotSpringPersonID.asInt());
    s->saveInt("hotSpringTimeHour", f.hotSpringTimeHour.asInt());
    writeDict(f.highestScoreOfSmallGameMap, "highestScoreOfSmallGameMap");
    s->saveInt("newRewardDailyNumber", f.newRewardDailyNumber.asInt());
    saveStamp("newRewardDailyTime", f.newRewardDailyTime);
    s->saveInt("newRewardDailyTotalNumber", f.newRewardDailyTotalNumber.asInt());
    writeArray(f.sharedCGIDVec, "sharedCGIDVec");
    saveStamp("lastOpenJinNangTime", f.lastOpenJinNangTime);
    saveStamp("lastOpenLiHeTime", f.lastOpenLiHeTime);
    // The return value is the flush's result, and saveProfile passes it on unchanged.
    return s->flush();
}

void Player::loadProfile() {
    // Reads the game record only. The account has been in memory since construction and may hold
    // changes not yet saved, which a second read would drop.
    VeyUserDefault* s = store();
    boPlayer& p = player;
    // The grants run at the end rely on this flag: with it they reach the record directly, and
    // saveProfile then writes the record as well as the account.
    gameRecordReady_ = true;
    fileNum = Value(s->loadString("fileNum"));
    version = Value(s->loadString("version"));
    p.name = Value(s->loadString("name"));
    for (const RecordInteger& integer : gameRecordIntegers)
        p.*integer.field = integer.stamp ? loadStamp(integer.key) : loadCount(integer.key);
    loadMapWithMap(p.rewardSpecialMap, "rewardSpecialMap");
    loadMapWithMap(p.teammatesMap, "teammatesMap");
    for (int chapter = 1; chapter <= 10; ++chapter)
        loadMapWithMap(*worldMap(chapter), worldKey(chapter));
    loadArray(p.EventArray, "EventArray");
    loadArray(p.attackVector, "attackVector");
    loadArray(p.teammatesList, "teammatesList");
    loadMapWithVector(p.EventMap, "EventMap");
    loadDict(p.ChooseIDMap, "ChooseIDMap");
    // Zero is raised to 1, the number a new game starts with.
    if (p.endWordNum.asInt() == 0)
        p.endWordNum = Value(1);
    // The grants have just left the queue, so they are saved at once; otherwise a restart would
    // find them neither waiting nor stored.
    if (runWaitingGrants())
        saveProfile();
}

void Player::loadPhotoFile() {
    // Counterpart of saveWorldProfile. It leaves the game record and its ready flag alone, so it
    // can run at launch while the story is still unread.
    boForever& f = forever;
    f.rewardDailyNumber = loadCount("rewardDailyNumber");
    f.rewardDailylTime = loadStamp("rewardDailylTime");
    loadArray(f.haveSevenGiftVector, "haveSevenGiftVector");
    loadDict(f.bagMap, "bagMap");
    f.diamond = loadCount("diamond");
    f.gold = loadCount("gold");
    f.limitPower = loadCount("limitPower");
    f.hotSpringLevel = loadCount("hotSpringLevel");
    f.hotSpringHours = loadCount("hotSpringHours");
    f.priceNumber = loadCount("priceNumber");
    loadArray(f.photoEventArray, "photoEventArray");
    loadArray(f.clothesArray, "clothesArray");
    loadArray(f.smallGamesEvents, "smallGamesEvents");
    loadArray(f.smallGamesTime, "smallGamesTime");
    loadArray(f.smallGamesUnlock, "smallGamesUnlock");
    loadArray(f.completeTask, "completeTask");
    loadArray(f.IAPValueVector, "IAPValueVector");
    loadDict(f.IAPValueMap, "IAPValueMap");
    loadArray(f.totalPriceVector, "totalPriceVector");
    f.rewardDailyRepeatNumber = loadCount("rewardDailyRepeatNumber");
    f.rewardDailyRepetTime = loadStamp("rewardDailyRepetTime");
    // Has to follow the read of clothesArray, since loadArray clears the list before filling it.
    if (!VeyClass::containsValueVector(f.clothesArray, Value(clothOfANewGame)))
        f.clothesArray.push_back(Value(clothOfANewGame));
    f.firstBuyDiamond = loadCount("firstBuyDiamond");
    loadArray(f.BuyDiamondIDVec, "BuyDiamondIDVec");
    f.hotSpringTimeLine = loadStamp("hotSpringTimeLine");
    f.hotSpringPersonID = loadCount("hotSpringPersonID");
    f.hotSpringTimeHour = loadCount("hotSpringTimeHour");
    loadDict(f.highestScoreOfSmallGameMap, "highestScoreOfSmallGameMap");
    f.newRewardDailyNumber = loadCount("newRewardDailyNumber");
    f.newRewardDailyTime = loadStamp("newRewardDailyTime");
    f.newRewardDailyTotalNumber = loadCount("newRewardDailyTotalNumber");
    loadArray(f.sharedCGIDVec, "sharedCGIDVec");
    f.lastOpenJinNangTime = loadStamp("lastOpenJinNangTime");
    f.lastOpenLiHeTime = loadStamp("lastOpenLiHeTime");
}

void Player::saveArray(ValueVector list, const std::string& key) { writeArray(list, key); }

void Player::writeArray(const ValueVector& list, const std::string& key) {
    // Only the text of each element is kept: Value(27) is written as "27" and loads as a string,
    // so code reading a list must cope with both forms.
    std::vector<std::string> texts;
    texts.reserve(list.size());
    for (const Value& element : list)
        texts.push_back(element.asString());
    store()->saveVectorString(key, std::move(texts));
}

void Player::loadArray(ValueVector& list, const std::string& key) {
    list.clear();
    for (std::string& text : store()->loadVectorString(key))
        list.emplace_back(std::move(text));
}

void Player::saveDict(ValueMap map, const std::string& key) { writeDict(map, key); }

void Player::writeDict(const ValueMap& map, const std::string& key) {
    // One level deep only: maps whose values are maps or lists go through writeMapWithMap or
    // writeMapWithVector, which give each inner container a key of its own.
    std::map<std::string, std::string> texts;
    for (const auto& [name, value] : map)
        texts.emplace(name, value.asString());
    store()->saveMapSS(key, std::move(texts));
}

void Player::loadDict(ValueMap& map, const std::string& key) {
    map.clear();
    for (auto& [name, text] : store()->loadMapSS(key))
        map[name] = Value(std::move(text));
}

void Player::saveMapWithMap(ValueMap map, const std::string& key) { writeMapWithMap(map, key); }

void Player::writeFlattenedMap(const ValueMap& map, const std::string& key,
                               const std::function<void(const Value& entry, const std::string& entryKey)>& write) {
    // Entry "teammate2" of "teammatesMap" is written under "teammatesMap|teammate2", and that
    // composite key is listed under "teammatesMapkeys".
    std::vector<std::string> keys;
    keys.reserve(map.size());
    for (const auto& [name, entry] : map) {
        std::string composite = key + "|" + name;
        write(entry, composite);
        keys.push_back(std::move(composite));
    }
    // This index decides what a later load sees. An entry removed from the map drops out of it and
    // is no longer read, although nothing here deletes the entry's own key.
    store()->saveVectorString(key + "keys", std::move(keys));
}

void Player::loadFlattenedMap(ValueMap& map, const std::string& key,
                              const std::function<Value(const std::string& entryKey)>& load) {
    map.clear();
    for (const std::string& composite : store()->loadVectorString(key + "keys")) {
        // The second piece is the entry's name in the map, so "WorldMap1|3" is filed under "3".
        // Names must not contain the separator themselves, or they would be cut at it.
        qoru::ValueVector pieces = VeyClass::splitToValueVector(composite, "|");
        // Without a separator there is no name to file the entry under; it is skipped and the rest
        // of the map still loads.
        if (pieces.size() < 2) {
            qoru::log("Player: skipped the damaged entry \"%s\" of %skeys", composite.c_str(), key.c_str());
            continue;
        }
        map[pieces[1].asString()] = load(composite);
    }
}

void Player::writeMapWithMap(const ValueMap& map, const std::string& key) {
    // The shared walk supplies the composite key and this callback chooses the inner format;
    // loadMapWithMap must use the matching loadDict.
    writeFlattenedMap(map, key, [this](const Value& record, const std::string& composite) {
        writeDict(record.asValueMap(), composite);
    });
}

void Player::loadMapWithMap(ValueMap& map, const std::string& key) {
    loadFlattenedMap(map, key, [this](const std::string& composite) {
        ValueMap record;
        loadDict(record, composite);
        return Value(std::move(record));
    });
}

void Player::saveMapWithVector(ValueMap map, const std::string& key) { writeMapWithVector(map, key); }

void Player::writeMapWithVector(const ValueMap& map, const std::string& key) {
    // Used for the seen events: section 3 of chapter 1 is the list stored under "EventMap|1-3".
    writeFlattenedMap(map, key, [this](const Value& list, const std::string& composite) {
        writeArray(list.asValueVector(), composite);
    });
}

void Player::loadMapWithVector(ValueMap& map, const std::string& key) {
    loadFlattenedMap(map, key, [this](const std::string& composite) {
        ValueVector list;
        loadArray(list, composite);
        return Value(std::move(list));
    });
}

// ---- goods

void Player::addGoods(int goodsId, int count) {
    // These three are counters of their own and never enter the bag. Id 40 belongs to the game
    // record, so a grant of it must wait for that record through whenGameRecordReady, or
    // loadProfile replaces the sum.
    switch (goodsId) {
    case 39: forever.gold = Value(addSaturated(forever.gold.asInt(), count)); return;
    case 38: forever.diamond = Value(addSaturated(forever.diamond.asInt(), count)); return;
    case 40: player.power = Value(addSaturated(player.power.asInt(), count)); return;
    default: break;
    }
    std::string id = std::to_string(goodsId);
    // Clothes are owned or not, so the count is ignored and a second copy changes nothing. While
    // tables_ is null no id counts as clothes and the goods go into the bag.
    if (tables_ && VeyClass::isContainsKeyforMap(tables_->getClothesTable(), id)) {
        if (!VeyClass::containsValueVector(forever.clothesArray, Value(goodsId)))
            forever.clothesArray.push_back(Value(goodsId));
        return;
    }
    auto found = forever.bagMap.find(id);
    if (found != forever.bagMap.end())
        found->second = Value(addSaturated(found->second.asInt(), count));
    else
        forever.bagMap[id] = Value(count);
}

void Player::removeGoods(int goodsId, int count) {
    // Looks at the bag alone: the gold, diamonds, stamina and clothes that addGoods keeps
    // elsewhere are not reduced here.
    auto found = forever.bagMap.find(std::to_string(goodsId));
    if (found == forever.bagMap.end())
        return;
    // The count is widened before the minus sign, because the negative of INT_MIN does not fit an
    // int. Of 5 in the bag, removing 3 leaves 2, and removing 5 or more erases the entry.
    int left = addSaturated(found->second.asInt(), -static_cast<long long>(count));
    if (left > 0)
        found->second = Value(left);
    else
        forever.bagMap.erase(found);
}

void Player::updateBuyIapNum(int productId) {
    // The subscript creates a missing entry, so a product's first purchase counts from an empty
    // value and stores 1.
    Value& bought = forever.IAPValueMap[std::to_string(productId)];
    bought = Value(addSaturated(bought.asInt(), 1));
}

// ---- companions

const ValueMap& Player::teammateTable() {
    // The table never changes while the game runs; a missing one is looked for again next time.
    if (!teammateTable_) {
        ValueMap table =
            qoru::FileUtils::getInstance()->getValueMapFromFile(VeyClass::LocalCSVPath("data/teammate.plist"));
        // The result is a reference, so it must not point into the local table; the shared Null's
        // empty map outlives the call, and lookups in it find nothing.
        if (table.empty())
            return qoru::Value::Null.asValueMap();
        teammateTable_ = std::move(table);
    }
    return *teammateTable_;
}

ValueMap Player::newTeammateWithId(const std::string& id) {
    // Calling this twice is harmless: an owned companion is returned with its present stats and
    // not reset to the table's.
    if (player.teammatesMap.count(teammateKey(id)))
        return getteammateWithId(id);
    const Value& row = qoru::valueAt(teammateTable(), id);
    // A companion without a table row gives an empty map, and nothing is stored or queued for it.
    QORU_FAIL_IF(row.getType() != Value::Type::MAP, ValueMap{}, "Player: companion %s is not in the companion table",
                 id.c_str());
    const ValueMap& fields = row.asValueMap();
    ValueMap record;
    for (const char* member : {"ID", "hp", "attack", "defense", "crit", "level"})
        record[member] = qoru::valueAt(fields, member);
    // The table's "hp" serves as both the starting and the highest value; levelUpTeammate raises
    // the two together later.
    record["maxHp"] = qoru::valueAt(fields, "hp");
    record["like"] = Value("0");
    record["death"] = Value("0");
    // Copied before the display members are added, so the saved record keeps just its nine own
    // members while the caller gets the fuller map.
    ValueMap display = record;
    for (const char* member : displayMembers)
        display[member] = qoru::valueAt(fields, member);
    if (!gameRecordReady_) {
        // Written now, the companion would replace the saved companions' list with its own.
        qoru::log("Player: companion %s joins when the story is loaded", id.c_str());
        // Only the id is captured and the whole call is made again later. If the loaded save
        // already has the companion, the check at the top keeps its progress.
        waitingGrants_.push_back([id](Player& profile) { profile.newTeammateWithId(id); });
        return display;
    }
    player.teammatesMap[teammateKey(id)] = Value(std::move(record));
    writeMapWithMap(player.teammatesMap, "teammatesMap");
    return display;
}

ValueMap Player::getteammateWithId(const std::string& id) {
    auto owned = player.teammatesMap.find(teammateKey(id));
    if (owned == player.teammatesMap.end())
        return ValueMap{};
    // A copy: changing the result does not change the owned companion. Changes go through
    // levelUpTeammate or teammateAttributeWithId.
    ValueMap display = owned->second.asValueMap();
    const ValueMap& fields = qoru::valueAt(teammateTable(), id).asValueMap();
    for (const char* member : displayMembers)
        display[member] = qoru::valueAt(fields, member);
    return display;
}

ValueVector Player::getTeammatesIds() {
    ValueVector ids;
    for (const auto& [key, record] : player.teammatesMap)
        ids.push_back(qoru::valueAt(record.asValueMap(), "ID"));
    return ids;
}

ValueMap Player::levelUpTeammate(const std::string& id) {
    auto owned = player.teammatesMap.find(teammateKey(id));
    QORU_FAIL_IF(owned == player.teammatesMap.end(), ValueMap{}, "Player: cannot level up companion %s: not owned",
                 id.c_str());
    ValueMap record = owned->second.asValueMap();
    // The gains grow with the level just reached: going from 1 to 2 adds 24 to maxHp, 10 to
    // attack, 6 to defense and 1 to crit. The LL factors make the products 64-bit, so a huge level
    // cannot overflow them.
    int level = addSaturated(qoru::valueAt(record, "level").asInt(), 1);
    int maxHp = addSaturated(qoru::valueAt(record, "maxHp").asInt(), 12LL * level);
    record["level"] = Value(level);
    // Levelling up also heals: hp takes the new maximum whatever it was before.
    record["hp"] = Value(maxHp);
    record["maxHp"] = Value(maxHp);
    record["attack"] = Value(addSaturated(qoru::valueAt(record, "attack").asInt(), 5LL * level));
    record["defense"] = Value(addSaturated(qoru::valueAt(record, "defense").asInt(), 3LL * level));
    record["crit"] = Value(addSaturated(qoru::valueAt(record, "crit").asInt(), 1));
    // The map holds a copy until here, so this assignment is what makes the new stats count. The
    // returned record has no display members, unlike getteammateWithId's.
    owned->second = Value(record);
    writeMapWithMap(player.teammatesMap, "teammatesMap");
    return record;
}

void Player::teammateAttributeWithId(const std::string& id, const std::string& attribute, int delta) {
    auto owned = player.teammatesMap.find(teammateKey(id));
    QORU_FAIL_IF_VOID(owned == player.teammatesMap.end(), "Player: cannot change %s of companion %s: not owned",
                      attribute.c_str(), id.c_str());
    ValueMap record = owned->second.asValueMap();
    int value = addSaturated(qoru::valueAt(record, attribute).asInt(), delta);
    record[attribute] = Value(value);
    // No attribute goes below 0, and hp reaching it marks the companion dead: hp 30 with a delta
    // of -45 stores hp 0 and death 1.
    if (value < 1) {
        record[attribute] = Value(0);
        if (attribute == "hp")
            record["death"] = Value(1);
    }
    // Healing stops at maxHp, and hp left above 0 clears the death mark, so a positive delta also
    // revives. The cut comes first so that the mark follows the hp really stored.
    if (attribute == "hp") {
        int maxHp = qoru::valueAt(record, "maxHp").asInt();
        if (record["hp"].asInt() > maxHp)
            record["hp"] = Value(maxHp);
        if (record["hp"].asInt() > 0)
            record["death"] = Value(0);
    }
    if (attribute == "like" && record["like"].asInt() > likeCeiling)
        record["like"] = Value(likeCeiling);
    // The work was done on a copy, so the record is put back before the whole map is written to
    // the store.
    owned->second = Value(std::move(record));
    writeMapWithMap(player.teammatesMap, "teammatesMap");
}

// ---- world maps and seen events

ValueMap* Player::worldMap(int chapter) {
    ValueMap* maps[] = {&player.WorldMap1, &player.WorldMap2, &player.WorldMap3, &player.WorldMap4, &player.WorldMap5,
                        &player.WorldMap6, &player.WorldMap7, &player.WorldMap8, &player.WorldMap9, &player.WorldMap10};
    // Chapter 10 gives maps[9]; 0 or 11 gives null. Callers that take a chapter from outside must
    // test for null, while the loops from 1 to 10 need not.
    return chapter >= 1 && chapter <= 10 ? maps[chapter - 1] : nullptr;
}

ValueMap Player::getBigWorldMap(int chapter) {
    ValueMap* map = worldMap(chapter);
    return map ? *map : ValueMap{};
}

int Player::starsOfChapter(int chapter) {
    int stars = 0;
    // Only the records that exist count: a gap in the map must not end the sum.
    if (const ValueMap* map = worldMap(chapter))
        for (const auto& [section, record] : *map)
            if (record.getType() == Value::Type::MAP)
                stars = addSaturated(stars, qoru::valueAt(record.asValueMap(), "star").asInt());
    return stars;
}

ValueVector Player::getWorldMapsIDs() {
    // A chapter counts as opened once its map holds at least one record, whatever stars that
    // record has.
    ValueVector chapters;
    for (int chapter = 1; chapter <= 10; ++chapter)
        if (!worldMap(chapter)->empty())
            chapters.push_back(Value(chapter));
    return chapters;
}

void Player::setWordWithIDforDict(int chapter, int section, ValueMap record) {
    if (ValueMap* map = worldMap(chapter))
        (*map)[std::to_string(section)] = Value(std::move(record));
}

void Player::openNewWord(ValueMap& worldMap, int chapter, int count) {
    // Having a named list on both sides of the choice below lets the reference bind to the table
    // itself without copying it.
    static const ValueVector noTable;
    const ValueVector& singleAttempt = tables_ ? tables_->getForeverLockSectionTable() : noTable;
    for (int section = 1; section <= count; ++section) {
        ValueMap record{{"ID", Value(section)}, {"star", Value(0)}, {"timeLine", Value(0)}, {"challengeNum", Value(5)}};
        for (const Value& entry : singleAttempt) {
            const ValueMap& stage = entry.asValueMap();
            // A section listed in this table gets one attempt instead of five; the first matching
            // entry settles it.
            if (qoru::valueAt(stage, "map").asInt() == chapter && qoru::valueAt(stage, "section").asInt() == section) {
                record["challengeNum"] = Value(1);
                break;
            }
        }
        // Only section 1 starts at 0; a count of 3 gives 0, -1, -1.
        record["unlock"] = Value(section == 1 ? 0 : -1);
        // Replaces a record already there, so calling this for a chapter in progress resets the
        // stars and attempts of sections 1 to count.
        worldMap[std::to_string(section)] = Value(std::move(record));
    }
}

void Player::openNewWordWithID(int chapter, int count) {
    if (ValueMap* map = worldMap(chapter))
        openNewWord(*map, chapter, count);
}

ValueMap Player::stageRecord(int chapter, int section) {
    ValueMap fresh;
    // Sections 1 up to the wanted one are built in a scratch map and the last is taken, so a
    // repaired record follows openNewWord's rules, the single attempt included. The section must
    // be at least 1, or the result is empty.
    openNewWord(fresh, chapter, section);
    ValueMap made = qoru::valueAt(fresh, std::to_string(section)).asValueMap();
    ValueMap* map = worldMap(chapter);
    // For a chapter outside 1 to 10 the caller still gets a starting record, but it is stored
    // nowhere.
    if (!map)
        return made;
    auto stored = map->find(std::to_string(section));
    if (stored != map->end() && stored->second.getType() == Value::Type::MAP) {
        ValueMap record = stored->second.asValueMap();
        bool complete = true;
        for (const auto& [member, value] : made)
            complete = record.count(member) > 0 && complete;
        if (complete)
            return record;
        // emplace leaves members that exist alone: a record with star 3 and no "challengeNum"
        // keeps its 3 stars and gains only the missing attempts.
        for (const auto& [member, value] : made)
            record.emplace(member, value);
        qoru::log("Player: the record of section %d-%d was incomplete and is filled in", chapter, section);
        stored->second = Value(record);
        return record;
    }
    qoru::log("Player: section %d-%d has no record; it is made as opening the chapter makes it", chapter, section);
    (*map)[std::to_string(section)] = Value(made);
    // The new or repaired record is in the chapter's map by now, but it reaches the store only
    // with the next save of the game record.
    return made;
}

void Player::addEventIDToChapter(int chapter, int section, int eventId) {
    Value& entry = player.EventMap[eventMapKey(chapter, section)];
    // A section asked for the first time has an empty value here, which must become a list before
    // a reference to that list can be taken.
    if (entry.getType() != Value::Type::VECTOR)
        entry = Value(ValueVector{});
    ValueVector& events = entry.asValueVector();
    // Each event is listed once per section, so reporting the same event again changes nothing.
    if (!VeyClass::containsValueVector(events, Value(eventId)))
        events.push_back(Value(eventId));
}

ValueVector Player::getEventIDsByChapterID(int chapter, int section) {
    // Asking is enough to create the entry: a section without events gets an empty list, which the
    // next save of the record writes too. The caller receives a copy, so new events must go
    // through addEventIDToChapter.
    Value& entry = player.EventMap[eventMapKey(chapter, section)];
    if (entry.getType() != Value::Type::VECTOR)
        entry = Value(ValueVector{});
    return entry.asValueVector();
}
