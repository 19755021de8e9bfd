/*
 * Checks what a profile writes to its save file and what it reads back, with whole saves, single
 * entries and hand-made documents. The usual path is to fill a profile, call saveProfile, restart
 * the profile and call loadProfile, then compare the fields by name with fieldsOf, allowing for
 * the change of nested values into texts. Other tests encipher a JSON document into the main file
 * before the profile starts, so that it meets old, damaged or extreme data. The backup file holds
 * the same JSON in plain form and serves to look at the exact text written.
 */
#include "ProfileFolder.h"

#include <climits>
#include <string>

#include "platform/base/Log.h"

using namespace qoru;

namespace {

// What a value looks like after a load: list elements and map values turn into texts.
Value asLoaded(const Value& value, int depth) {
    // Containers keep their shape at every depth; the change is made to the values inside them.
    if (value.getType() == Value::Type::VECTOR) {
        ValueVector list;
        for (const Value& element : value.asValueVector())
            list.push_back(asLoaded(element, depth + 1));
        return Value(std::move(list));
    }
    if (value.getType() == Value::Type::MAP) {
        ValueMap map;
        for (const auto& [key, element] : value.asValueMap())
            map[key] = asLoaded(element, depth + 1);
        return Value(std::move(map));
    }
    // A field that is itself a number keeps its type, so level 38 stays an integer, while the -1
    // in a stage record becomes "-1".
    return depth == 0 ? value : Value(value.asString());
}

// clang-format off
#define QORU_GAME_FIELDS(X) \
    X(name) X(age) X(level) X(power) X(powerElite) X(exp) X(endWordNum) X(powerTimeLine) \
    X(rewardSpecialPriceTime) X(ChallengeTime) X(lastEndID) X(giveGiftNum) X(cureNum) X(lastShowTVAds) \
    X(timesOfInStartScene) X(rewardSpecialMap) X(teammatesList) X(EventArray) X(attackVector) X(teammatesMap) \
    X(WorldMap1) X(WorldMap2) X(WorldMap3) X(WorldMap4) X(WorldMap5) X(WorldMap6) X(WorldMap7) X(WorldMap8) \
    X(WorldMap9) X(WorldMap10) X(EventMap) X(ChooseIDMap) X(clothId) X(attack) X(defense) X(hp) X(crit) \
    X(yingMoLike)

// A field that is not in this list or the one above is not compared by fieldsOf, so a new field
// has to be added or its loss in a save would go unseen.
#define QORU_ACCOUNT_FIELDS(X) \
    X(haveSevenGiftVector) X(rewardDailyNumber) X(rewardDailylTime) X(rewardDailyRepeatNumber) \
    X(rewardDailyRepetTime) X(bagMap) X(gold) X(limitPower) X(diamond) X(hotSpringLevel) X(hotSpringHours) \
    X(hotSpringTimeLine) X(hotSpringTimeHour) X(hotSpringPersonID) X(priceNumber) X(firstBuyDiamond) \
    X(photoEventArray) X(clothesArray) X(smallGamesUnlock) X(smallGamesEvents) X(smallGamesTime) \
    X(completeTask) X(IAPValueVector) X(IAPValueMap) X(totalPriceVector) X(BuyDiamondIDVec) \
    X(highestScoreOfSmallGameMap) X(newRewardDailyTotalNumber) X(newRewardDailyNumber) X(newRewardDailyTime) \
    X(sharedCGIDVec) X(lastOpenJinNangTime) X(lastOpenLiHeTime)
// clang-format on

// Every field of both records under its store key.
ValueMap fieldsOf(const Player& profile) {
    // These two belong to neither record, so they are named by hand.
    ValueMap fields{{"fileNum", profile.fileNum}, {"version", profile.version}};
// The # turns the field's name into text, which joins the prefix: level gives "player.level". The
// prefix keeps equal names in the two records apart.
#define QORU_GAME_FIELD(field) fields["player." #field] = Value(profile.player.field);
#define QORU_ACCOUNT_FIELD(field) fields["forever." #field] = Value(profile.forever.field);
    QORU_GAME_FIELDS(QORU_GAME_FIELD)
    QORU_ACCOUNT_FIELDS(QORU_ACCOUNT_FIELD)
#undef QORU_GAME_FIELD
#undef QORU_ACCOUNT_FIELD
    return fields;
}

} // namespace

using PlayerPersistence = ProfileFolder;

TEST_F(PlayerPersistence, ALateGameComesBackEqualAfterARestart) {
    Player& first = start();
    makeLateGame(first);
    ASSERT_TRUE(first.saveProfile());
    // The values are copied out, so the comparison does not depend on the first profile after the
    // restart.
    ValueMap saved = fieldsOf(first);

    Player& again = restartProfile();
    again.loadProfile();
    ValueMap loaded = fieldsOf(again);
    ASSERT_EQ(loaded.size(), saved.size());
    for (const auto& [key, value] : saved)
        EXPECT_EQ(loaded[key], asLoaded(value, 0)) << key;
    EXPECT_EQ(again.player.name, Value("沈清歌"));
    // Companions 2 to 14 make 13; ten chapters of twelve stages with three events each make 360.
    EXPECT_EQ(again.getTeammatesIds().size(), 13u);
    EXPECT_EQ(again.player.EventArray.size(), 360u);
    // Locked stages read back as locked: the text "-1" converts with its sign.
    EXPECT_EQ(again.getBigWorldMap(10)["12"].asValueMap().at("unlock").asInt(), -1);
    EXPECT_EQ(again.getBigWorldMap(10)["12"].asValueMap().at("unlock"), Value("-1"));
}

TEST_F(PlayerPersistence, TheFileIs72CharacterLinesAndThePlainCopyTheSameJson) {
    Player& profile = start();
    makeLateGame(profile);
    profile.saveProfile();
    std::string encoded = read(mainFile());
    ASSERT_GT(encoded.size(), 10000u);
    ASSERT_EQ(encoded.back(), '\n');
    // A position in the text from here on, which hides the fixture's start(), so the profile has
    // to be started above.
    size_t start = 0;
    for (size_t end; (end = encoded.find('\n', start)) != std::string::npos; start = end + 1) {
        // The last line holds the remainder and may be shorter, so it is not measured.
        if (end + 1 < encoded.size()) {
            ASSERT_EQ(end - start, 72u);
        }
    }
    EXPECT_EQ(mainText(), read(backupFile()));
    auto document = StoreJson::parse(read(backupFile()));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->children()[0].name(), "time");
}

// Each inner map is stored as an entry of its own, named by the outer map, a bar and its key, as
// in "WorldMap1|2". The list "WorldMap1keys" names the entries that belong to the map.
TEST_F(PlayerPersistence, MapsOfMapsAreFlattenedIntoEntriesAndAKeyList) {
    Player& profile = start();
    profile.newGameFile();
    profile.openNewWordWithID(1, 2);
    profile.saveProfile();
    VeyUserDefault* store = VeyUserDefault::shared();
    std::vector<std::string> keys = store->loadVectorString("WorldMap1keys");
    // The list's order is not fixed, so it is sorted before it is compared.
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"WorldMap1|1", "WorldMap1|2"}));
    // A newly opened stage 2 is locked, with 5 challenges. Its members are in alphabetical order
    // and its numbers are texts.
    EXPECT_NE(read(backupFile())
                  .find(R"("WorldMap1|2":{"ID":"2","challengeNum":"5","star":"0","timeLine":"0",)"
                        R"("unlock":"-1"})"),
              std::string::npos);
    // An empty map still writes its key list, as [], but no entries.
    EXPECT_NE(read(backupFile()).find(R"("WorldMap2keys":[],"WorldMap3keys")"), std::string::npos);
    EXPECT_FALSE(store->hasKey("WorldMap2|1"));
    EXPECT_TRUE(store->hasKey("teammatesMap|teammate4"));
}

// Loading follows the key list, so an entry that is no longer named there is ignored, although
// saving does not erase it. A change that loaded entries by their prefix would bring removed
// companions back.
TEST_F(PlayerPersistence, ARemovedCompanionStaysGoneThoughItsOldEntryRemains) {
    Player& first = start();
    first.newGameFile();
    first.saveProfile();
    first.player.teammatesMap.erase("teammate4");
    first.saveProfile();
    EXPECT_TRUE(VeyUserDefault::shared()->hasKey("teammatesMap|teammate4"));

    Player& again = restartProfile();
    again.loadProfile();
    EXPECT_TRUE(again.getteammateWithId("4").empty());
    EXPECT_FALSE(again.getteammateWithId("2").empty());
}

TEST_F(PlayerPersistence, TimeStampsAfter2038ComeBackWholeAfterARestart) {
    // Local midnight of 2040-03-14 at UTC+8 and times of that day, all beyond the 32-bit range.
    const int64_t day = 2215267200;
    Player& first = start();
    first.newGameFile();
    first.openNewWordWithID(1, 1);
    // Pointers into the first profile, to set the fields in one loop. The first four belong to
    // player and the rest to forever; the prefix chosen by k < 4 below relies on this order.
    std::vector<std::pair<std::string, Value*>> stamps = {
        {"powerTimeLine", &first.player.powerTimeLine},
        {"rewardSpecialPriceTime", &first.player.rewardSpecialPriceTime},
        {"ChallengeTime", &first.player.ChallengeTime},
        {"lastShowTVAds", &first.player.lastShowTVAds},
        {"rewardDailylTime", &first.forever.rewardDailylTime},
        {"rewardDailyRepetTime", &first.forever.rewardDailyRepetTime},
        {"hotSpringTimeLine", &first.forever.hotSpringTimeLine},
        {"newRewardDailyTime", &first.forever.newRewardDailyTime},
        {"lastOpenJinNangTime", &first.forever.lastOpenJinNangTime},
        {"lastOpenLiHeTime", &first.forever.lastOpenLiHeTime},
    };
    // Each stamp differs by a second, from day to day + 9, so two fields swapped in the save would
    // be noticed.
    for (size_t k = 0; k < stamps.size(); ++k)
        *stamps[k].second = Value(day + static_cast<int64_t>(k));
    // A list slot and a stage record carry the stamp too, since nested values pass through text on
    // their way back.
    first.forever.smallGamesTime[1] = Value(day);
    ValueMap stage = first.stageRecord(1, 1);
    stage["timeLine"] = Value(day);
    first.setWordWithIDforDict(1, 1, stage);
    ASSERT_TRUE(first.saveProfile());
    EXPECT_NE(read(backupFile()).find(R"("powerTimeLine":2215267200,)"), std::string::npos) << "a JSON integer";

    Player& again = restartProfile();
    again.loadProfile();
    ValueMap loaded = fieldsOf(again);
    for (size_t k = 0; k < stamps.size(); ++k) {
        const std::string& key = stamps[k].first;
        // Both the loaded field and the store's own 64-bit read are checked, as a cut to 32 bits
        // could happen in either.
        const Value& field = loaded[(k < 4 ? "player." : "forever.") + key];
        EXPECT_EQ(field.asInt64(), day + static_cast<int64_t>(k)) << key;
        EXPECT_EQ(VeyUserDefault::shared()->loadInt64(key), day + static_cast<int64_t>(k)) << key;
    }
    EXPECT_EQ(again.forever.smallGamesTime[1].asInt64(), day);
    EXPECT_EQ(qoru::valueAt(again.stageRecord(1, 1), "timeLine").asInt64(), day);
}

TEST_F(PlayerPersistence, AStampBeyondAnyClockIsReadAsTheFurthestTimeTheClocksCanCountWith) {
    // The file is written before start(), because the forever record is read without waiting for
    // loadProfile.
    write(mainFile(), rc4_base64_encrypt(storeKey, R"({"playerInfo":true,"powerTimeLine":9223372036854775807,)"
                                                   R"("hotSpringTimeLine":-9223372036854775808,"gold":7})"));
    Player& profile = start();
    profile.loadProfile();
    // Stamps are held to a quarter of the 64-bit range on both sides. The difference of the two
    // extremes is then at most half the range, so it cannot overflow. The gold of 7 shows that the
    // rest of the save is still read.
    EXPECT_EQ(profile.player.powerTimeLine.asInt64(), INT64_MAX / 4);
    EXPECT_EQ(profile.forever.hotSpringTimeLine.asInt64(), -(INT64_MAX / 4));
    EXPECT_EQ(profile.forever.gold.asInt(), 7);
}

// The number is kept as text because it is pasted into the JSON and may not fit an int; read is
// what the game must make of it.
struct StoredCount {
    const char* name;
    const char* stored;
    int read;
};

class PlayerLoadsCountsBeyond32Bits : public ProfileFolder, public testing::WithParamInterface<StoredCount> {};

// A count of a damaged save beyond 32 bits is read as the nearest 32-bit value, as the same number in a
// companion's record is.
TEST_P(PlayerLoadsCountsBeyond32Bits, AsTheNearest32BitValue) {
    std::string n = GetParam().stored;
    // The same number goes in twice over: as a bare JSON integer for the counts and as quoted text
    // in the companion's record, which are read in different ways.
    write(mainFile(),
          rc4_base64_encrypt(storeKey, R"({"playerInfo":true,"gold":)" + n + R"(,"diamond":)" + n +
                                           R"(,"limitPower":)" + n + R"(,"level":)" + n + R"(,"power":)" + n +
                                           R"(,"teammatesMapkeys":["teammatesMap|teammate2"],)"
                                           R"("teammatesMap|teammate2":{"ID":"2","like":")" +
                                           n + R"("}})"));
    // Made before start(), so that messages about counts read at that point are caught as well.
    LogCapture log;
    Player& profile = start();
    profile.loadProfile();
    const int read = GetParam().read;
    EXPECT_EQ(profile.forever.gold.asInt(), read);
    EXPECT_EQ(profile.forever.diamond.asInt(), read);
    EXPECT_EQ(profile.forever.limitPower.asInt(), read);
    EXPECT_EQ(profile.player.level.asInt(), read);
    EXPECT_EQ(profile.player.power.asInt(), read);
    const Value& companion = profile.player.teammatesMap["teammate2"];
    // The lookup above would make an empty value if the companion had not loaded; this stops the
    // test before it is read as a map.
    ASSERT_EQ(companion.getType(), Value::Type::MAP);
    EXPECT_EQ(qoru::valueAt(companion.asValueMap(), "like").asInt(), read) << "the record reads the same number";
    // A number that fits comes back as the same text, as 2147483647 does, and no message is asked
    // for.
    if (std::to_string(read) != n) {
        EXPECT_TRUE(log.contains("\"gold\" " + n + " of the save is out of range"));
    }
}

// The values lie around the edges where a plain cut to 32 bits would go wrong: 4294967295 would
// become -1 and 4294967296 would become 0, where INT_MAX is expected.
INSTANTIATE_TEST_SUITE_P(Numbers, PlayerLoadsCountsBeyond32Bits,
                         testing::Values(StoredCount{"JustAbove", "2147483648", INT_MAX},
                                         StoredCount{"AllOnes", "4294967295", INT_MAX},
                                         StoredCount{"TwoTo32", "4294967296", INT_MAX},
                                         StoredCount{"Largest", "9223372036854775807", INT_MAX},
                                         StoredCount{"JustBelow", "-2147483649", INT_MIN},
                                         StoredCount{"Smallest", "-9223372036854775808", INT_MIN},
                                         StoredCount{"Within", "2147483647", INT_MAX}),
                         [](const testing::TestParamInfo<StoredCount>& info) { return std::string(info.param.name); });

// A save that the game wrote before it kept its time stamps in 64 bits, after a bath, a chest, the day's
// login and sign-in, a free dice play and the special offers of the day.
TEST_F(PlayerPersistence, AnEarlierBuildsSaveLoadsAsItWasAndIsWrittenBackUnchanged) {
    std::string file = read(std::string(QORU_SOURCE_DIR) + "/tests/core/fixtures/saved_profile.bin");
    // Kept as the plain JSON to compare with at the end, since saving replaces the file.
    std::optional<std::string> text = rc4_base64_decrypt(storeKey, file);
    ASSERT_TRUE(text);
    write(mainFile(), file);
    Player& profile = start();
    profile.loadProfile();
    // Stamps of a day at UTC+8: 1798732800 is its midnight, and 1798761628 is 28828 seconds later,
    // at 08:00:28. Fields come back as integers, while the one in the smallGamesTime list is a
    // text.
    EXPECT_EQ(profile.player.powerTimeLine, Value(1798761628));
    EXPECT_EQ(profile.player.rewardSpecialPriceTime, Value(1798732800));
    EXPECT_EQ(profile.forever.rewardDailylTime, Value(1798732800));
    EXPECT_EQ(profile.forever.rewardDailyRepetTime, Value(1798732800));
    EXPECT_EQ(profile.forever.hotSpringTimeLine, Value(1798765206));
    EXPECT_EQ(profile.forever.lastOpenJinNangTime, Value(1798761610));
    EXPECT_EQ(profile.forever.lastOpenLiHeTime, Value(0));
    EXPECT_EQ(profile.forever.smallGamesTime[1], Value("1798732800"));
    EXPECT_EQ(profile.forever.gold, Value(2234));
    EXPECT_EQ(profile.player.name, Value("雪儿"));

    // Written back, every member is the same text in the same place; only the lists of a map's keys may
    // come in another order, as they do from one run of the game to the next.
    ASSERT_TRUE(profile.saveProfile());
    std::optional<StoreJson> before = StoreJson::parse(*text);
    std::optional<StoreJson> after = StoreJson::parse(read(backupFile()));
    ASSERT_TRUE(before && after);
    ASSERT_EQ(after->size(), before->size());
    // Members are compared by position, so a changed order fails as well as a changed value.
    for (size_t k = 0; k < before->size(); ++k) {
        const StoreJson& was = before->children()[k];
        const StoreJson& is = after->children()[k];
        ASSERT_EQ(is.name(), was.name());
        // The length is tested first, because size() - 4 is unsigned and would wrap for a shorter
        // name.
        bool keyList = was.name().size() > 4 && was.name().compare(was.name().size() - 4, 4, "keys") == 0;
        if (!keyList) {
            EXPECT_EQ(is.write(), was.write()) << was.name();
            continue;
        }
        std::vector<std::string> original;
        for (const StoreJson& element : was.children())
            original.push_back(element.getString());
        std::vector<std::string> written = VeyUserDefault::shared()->loadVectorString(was.name());
        // Both lists are sorted, so a different order passes but a lost, added or doubled key does
        // not.
        std::sort(original.begin(), original.end());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, original) << was.name();
    }
}

// The document is plain JSON that the test enciphers; the last two members are what the profile
// must hold after loading it.
struct StoredCase {
    const char* name;
    std::string document;
    int endWordNum;
    ValueVector clothes;
};

class PlayerLoadsOldOrDamagedSaves : public ProfileFolder, public testing::WithParamInterface<StoredCase> {};

// An endWordNum of zero or none at all is read as 1, and cloth 27 is put back if the list lacks
// it.
TEST_P(PlayerLoadsOldOrDamagedSaves, MendsWhatTheGameCannotDoWithout) {
    write(mainFile(), rc4_base64_encrypt(storeKey, GetParam().document));
    LogCapture log;
    Player& profile = start();
    profile.loadProfile();
    EXPECT_EQ(profile.player.endWordNum, Value(GetParam().endWordNum));
    EXPECT_EQ(profile.forever.clothesArray, GetParam().clothes);
}

// Loaded clothes are texts, while the cloth added by the repair is an integer at the end of the
// list. Where "27" is present, the list keeps its order and gains nothing, and an endWordNum of 3
// is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerLoadsOldOrDamagedSaves,
    testing::Values(
        StoredCase{"endWordNumZero", R"({"playerInfo":true,"endWordNum":0,"clothesArray":["27"]})", 1, {Value("27")}},
        StoredCase{
            "endWordNumAbsent", R"({"playerInfo":true,"clothesArray":["28","27"]})", 1, {Value("28"), Value("27")}},
        StoredCase{"clothWithout27",
                   R"({"playerInfo":true,"endWordNum":3,"clothesArray":["28"]})",
                   3,
                   {Value("28"), Value(27)}}),
    [](const testing::TestParamInfo<StoredCase>& info) { return std::string(info.param.name); });

// A key list entry has to carry its map's name and the bar. "broken" has neither, and "1-1" is
// skipped although "EventMap|1-1" is in the save.
TEST_F(PlayerPersistence, ADamagedKeyListEntryIsSkipped) {
    write(mainFile(), rc4_base64_encrypt(storeKey, R"({"playerInfo":true,"WorldMap1keys":["broken","WorldMap1|1"],)"
                                                   R"("WorldMap1|1":{"ID":"1","unlock":"0"},)"
                                                   R"("EventMapkeys":["1-1"],"EventMap|1-1":["5"]})"));
    LogCapture log;
    Player& profile = start();
    profile.loadProfile();
    // The good entry after the damaged one still loads, under the key "1", the part after the bar.
    EXPECT_EQ(profile.getBigWorldMap(1).size(), 1u);
    EXPECT_EQ(profile.getBigWorldMap(1)["1"].asValueMap().at("unlock"), Value("0"));
    EXPECT_TRUE(profile.player.EventMap.empty());
    EXPECT_TRUE(log.contains("skipped the damaged entry \"broken\" of WorldMap1keys"));
    EXPECT_TRUE(log.contains("skipped the damaged entry \"1-1\" of EventMapkeys"));
}
