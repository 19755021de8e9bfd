#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/base/Value.h"

// One play-through of the story. Every field bears the name of its store key. Elements of lists and
// values inside maps are integers when set by code and texts after a load: read them with asInt() or
// asString(), and compare ids as text.
struct boPlayer {
    qoru::Value name;
    qoru::Value age;
    qoru::Value level;
    qoru::Value power;
    qoru::Value powerElite;
    qoru::Value exp;
    qoru::Value endWordNum;
    qoru::Value powerTimeLine;
    qoru::Value rewardSpecialPriceTime;
    qoru::Value ChallengeTime;
    qoru::Value lastEndID;
    qoru::Value giveGiftNum;
    qoru::Value cureNum;
    qoru::Value lastShowTVAds;
    qoru::Value timesOfInStartScene;
    qoru::ValueMap rewardSpecialMap;
    qoru::ValueVector teammatesList;
    qoru::ValueVector EventArray;
    qoru::ValueVector attackVector;
    qoru::ValueMap teammatesMap;
    qoru::ValueMap WorldMap1;
    qoru::ValueMap WorldMap2;
    qoru::ValueMap WorldMap3;
    qoru::ValueMap WorldMap4;
    qoru::ValueMap WorldMap5;
    qoru::ValueMap WorldMap6;
    qoru::ValueMap WorldMap7;
    qoru::ValueMap WorldMap8;
    qoru::ValueMap WorldMap9;
    qoru::ValueMap WorldMap10;
    qoru::ValueMap EventMap;
    qoru::ValueMap ChooseIDMap;
    qoru::Value clothId;
    qoru::Value attack;
    qoru::Value defense;
    qoru::Value hp;
    qoru::Value crit;
    qoru::Value yingMoLike;
};

// What outlives a new game.
struct boForever {
    qoru::ValueVector haveSevenGiftVector;
    qoru::Value rewardDailyNumber;
    qoru::Value rewardDailylTime;
    qoru::Value rewardDailyRepeatNumber;
    qoru::Value rewardDailyRepetTime;
    qoru::ValueMap bagMap;
    qoru::Value gold;
    qoru::Value limitPower;
    qoru::Value diamond;
    qoru::Value hotSpringLevel;
    qoru::Value hotSpringHours;
    qoru::Value hotSpringTimeLine;
    qoru::Value hotSpringTimeHour;
    qoru::Value hotSpringPersonID;
    qoru::Value priceNumber;
    qoru::Value firstBuyDiamond;
    qoru::ValueVector photoEventArray;
    qoru::ValueVector clothesArray;
    qoru::ValueVector smallGamesUnlock;
    qoru::ValueVector smallGamesEvents;
    qoru::ValueVector smallGamesTime;
    qoru::ValueVector completeTask;
    qoru::ValueVector IAPValueVector;
    qoru::ValueMap IAPValueMap;
    qoru::ValueVector totalPriceVector;
    qoru::ValueVector BuyDiamondIDVec;
    qoru::ValueMap highestScoreOfSmallGameMap;
    qoru::Value newRewardDailyTotalNumber;
    qoru::Value newRewardDailyNumber;
    qoru::Value newRewardDailyTime;
    qoru::ValueVector sharedCGIDVec;
    qoru::Value lastOpenJinNangTime;
    qoru::Value lastOpenLiHeTime;
};

// The game manager's tables that the profile reads. The game manager loads them and hands them over
// with Player::setTables; until then no id is a cloth and no stage has a single attempt.
class PlayerTables {
public:
    // "data/clothes.plist": only its keys, the cloth ids in decimal, matter here.
    virtual const qoru::ValueMap& getClothesTable() const = 0;
    // "data/foreverLockSection.plist": maps with "map" (chapter) and "section".
    virtual const qoru::ValueVector& getForeverLockSectionTable() const = 0;

protected:
    ~PlayerTables() = default;
};

// The player's profile: the game record and the account record, kept in the save store's default
// category. Until the game record has been loaded or made (loadProfile, newGameFile), a save writes
// the account record only, so a payment or a gift code that arrives while the title shows cannot wipe
// the saved story.
class Player : public qoru::Ref {
public:
    // A time stamp, of a save or of the server, is kept within a quarter of the 64-bit range, so that sums
    // and differences of stamps, periods and the clock never overflow.
    static constexpr int64_t stampLimit = INT64_MAX / 4;

    // Opens the store and loads the saved account, or makes a new one.
    Player();
    ~Player() override;

    // Modifies: the account record and version (not saved).
    void newWorld();
    // Modifies: the game record, with companions 2 and 4 and the grants that waited for it written into
    // the store's memory (not flushed).
    void newGameFile();

    // Both records, then the store's file; false when the file could not be written.
    bool saveProfile();
    bool saveWorldProfile();
    // Modifies: the game record, from the store; grants that waited for it are applied and saved.
    void loadProfile();
    // Modifies: the account record, from the store.
    void loadPhotoFile();
    bool isGameRecordReady() const { return gameRecordReady_; }
    // Runs a grant that belongs to the game record now, or keeps it until the record is loaded or made,
    // so that it is neither lost nor written over the saved story (a load then saves it).
    // Modifies: the game record, now or when it is ready.
    void whenGameRecordReady(std::function<void(Player&)> grant);

    void saveArray(qoru::ValueVector list, const std::string& key);
    void loadArray(qoru::ValueVector& list, const std::string& key);
    void saveDict(qoru::ValueMap map, const std::string& key);
    void loadDict(qoru::ValueMap& map, const std::string& key);
    // Maps of maps and of lists: one store entry per member under "key|member", listed in "keykeys".
    void saveMapWithMap(qoru::ValueMap map, const std::string& key);
    void loadMapWithMap(qoru::ValueMap& map, const std::string& key);
    void saveMapWithVector(qoru::ValueMap map, const std::string& key);
    void loadMapWithVector(qoru::ValueMap& map, const std::string& key);

    // 39 gold, 38 diamonds, 40 stamina (no ceiling), a cloth id owned once, anything else into the bag.
    // Modifies: the records (not saved).
    void addGoods(int goodsId, int count);
    void removeGoods(int goodsId, int count);
    void updateBuyIapNum(int productId);

    // Companion ids are the decimal keys of "zh-tw/data/teammate.plist". An id that is not in the table, or
    // not owned where ownership is needed, leaves the profile unchanged, logs and gives an empty map. A
    // companion that joins before the game record is ready joins when it is.
    // Modifies: "teammatesMap" and its keys in the store's memory (not flushed).
    qoru::ValueMap newTeammateWithId(const std::string& id);
    qoru::ValueMap getteammateWithId(const std::string& id);
    qoru::ValueVector getTeammatesIds();
    qoru::ValueMap levelUpTeammate(const std::string& id);
    void teammateAttributeWithId(const std::string& id, const std::string& attribute, int delta);

    // Chapters 1 to 10; other numbers give empty results and change nothing.
    qoru::ValueMap getBigWorldMap(int chapter);
    // The stars of the chapter's stages, saturating at the largest integer.
    int starsOfChapter(int chapter);
    qoru::ValueVector getWorldMapsIDs();
    void setWordWithIDforDict(int chapter, int section, qoru::ValueMap record);
    void openNewWord(qoru::ValueMap& worldMap, int chapter, int count);
    void openNewWordWithID(int chapter, int count);
    // The record of a listed section. One that is missing is made and stored as opening the chapter makes it
    // (locked unless it is section 1); one that lacks members gets their opening values.
    // Modifies: the chapter's world map (not saved).
    qoru::ValueMap stageRecord(int chapter, int section);
    void addEventIDToChapter(int chapter, int section, int eventId);
    qoru::ValueVector getEventIDsByChapterID(int chapter, int section);

    // The tables must outlive the profile (the game manager owns both).
    void setTables(const PlayerTables* tables) { tables_ = tables; }

    qoru::Value fileNum;
    qoru::Value version;
    boPlayer player;
    boForever forever;

private:
    // The converters over the profile's own fields, without the copies the public forms take.
    void writeArray(const qoru::ValueVector& list, const std::string& key);
    void writeDict(const qoru::ValueMap& map, const std::string& key);
    void writeMapWithMap(const qoru::ValueMap& map, const std::string& key);
    void writeMapWithVector(const qoru::ValueMap& map, const std::string& key);
    // A map flattened as its entries under "key|name" and the list of those names under "%skeys".
    void writeFlattenedMap(const qoru::ValueMap& map, const std::string& key,
                           const std::function<void(const qoru::Value& entry, const std::string& entryKey)>& write);
    void loadFlattenedMap(qoru::ValueMap& map, const std::string& key,
                          const std::function<qoru::Value(const std::string& entryKey)>& load);
    qoru::ValueMap* worldMap(int chapter);
    const qoru::ValueMap& teammateTable();
    void saveGameRecord();
    // Returns whether any grant was waiting.
    bool runWaitingGrants();

    const PlayerTables* tables_ = nullptr;
    std::optional<qoru::ValueMap> teammateTable_;
    bool gameRecordReady_ = false;
    std::vector<std::function<void(Player&)>> waitingGrants_;
};
