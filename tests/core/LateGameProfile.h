/*
 * Provides test data for companion and save tests: a companion table as property-list text, and a
 * Player filled as if the story were nearly done. The table has to be in place before the profile
 * is filled, because companions 3 to 14 join by their ids from it. The filling goes partly through
 * the Player's own methods and partly by direct writes to its player and forever records. Nothing
 * is saved here; that is left to the caller.
 */
#pragma once

#include <string>

#include "core/Player.h"

// A companion table of the given size in property-list form: ids 1 to count, companion 2 with the
// round stats 100/20/10/5 at level 1, Chinese names.
inline std::string teammateTableFixture(int count) {
    // Fourteen names for ids 1 to 14; the index (id - 1) % 14 wraps, so id 15 would get the first
    // name again.
    static const char* names[] = {"萧景琰", "沈落云", "陆怀瑾", "谢长风", "顾清辞", "裴子墨", "苏慕白",
                                  "温如玉", "楚临渊", "江月白", "林听雨", "韩青梧", "周言初", "宋知远"};
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    for (int id = 1; id <= count; ++id) {
        // Appends to text by reference, so the order of the calls is the order of the members in
        // the row.
        auto integer = [&](const char* key, int value) {
            text += std::string("<key>") + key + "</key><integer>" + std::to_string(value) + "</integer>";
        };
        text += "<key>" + std::to_string(id) + "</key><dict>";
        integer("ID", id);
        text += std::string("<key>name</key><string>") + names[(id - 1) % 14] + "</string>";
        // Id 6 gets hp 90 + 30 = 120, attack 21, defense 11 and crit 6. Companion 2 is set apart
        // from the formula, which would give it attack 17.
        integer("hp", id == 2 ? 100 : 90 + id * 5);
        integer("attack", id == 2 ? 20 : 15 + id);
        integer("defense", id == 2 ? 10 : 5 + id);
        integer("crit", id == 2 ? 5 : id % 7);
        integer("level", 1);
        for (const char* key : {"normalAttackAni", "critAttackAni", "normalFly", "critFly", "normalAttackmusic",
                                "critAttackmusic", "normalFlymusic", "critFlymusic"})
            integer(key, id + 100);
        integer("specialGift", 40 + id);
        text += "</dict>\n";
    }
    return text + "</dict>\n</plist>\n";
}

// The profile of a player near the end of the story: ten chapters of twelve stages, a dozen companions,
// hundreds of seen events, a full bag, a Chinese name. Needs a companion table of at least 14 rows.
inline void makeLateGame(Player& profile) {
    using qoru::Value;
    profile.newGameFile();
    profile.fileNum = Value("1");
    boPlayer& p = profile.player;
    p.name = Value("沈清歌");
    p.level = Value(38);
    p.exp = Value(12345);
    p.power = Value(-3);
    p.powerTimeLine = Value(1700001234);
    p.lastEndID = Value(9001);
    p.endWordNum = Value(2);
    p.yingMoLike = Value(77);
    p.teammatesList = {Value(2), Value(4), Value(7), Value(0)};
    for (int chapter = 1; chapter <= 10; ++chapter) {
        profile.openNewWordWithID(chapter, 12);
        for (int section = 1; section <= 12; ++section) {
            // A copy: the edits below count only once setWordWithIDforDict puts the record back.
            // The chapter has to be opened first, so that the stage has a record to copy.
            qoru::ValueMap stage = profile.getBigWorldMap(chapter)[std::to_string(section)].asValueMap();
            // Stages 7 to 12 of chapter 10 stay locked with -1, which puts a negative number
            // inside a nested map.
            stage["unlock"] = Value(chapter == 10 && section > 6 ? -1 : 1);
            stage["star"] = Value((chapter + section) % 4);
            stage["challengeNum"] = Value(section % 5);
            stage["timeLine"] = Value(1699990000 + chapter * 1000 + section);
            profile.setWordWithIDforDict(chapter, section, stage);
            for (int k = 0; k < 3; ++k) {
                // Distinct for each stage and k: from 1010 for the first to 10122 for the last,
                // 360 events in all.
                int event = chapter * 1000 + section * 10 + k;
                profile.addEventIDToChapter(chapter, section, event);
                p.EventArray.push_back(Value(event));
            }
            p.attackVector.push_back(Value(chapter * 100 + section));
        }
    }
    // A new game already has companions 2 and 4, so joining 3 to 14 leaves 13 companions, with 4
    // joining a second time.
    for (int id = 3; id <= 14; ++id)
        profile.newTeammateWithId(std::to_string(id));
    for (int id : {2, 4, 7, 9})
        profile.levelUpTeammate(std::to_string(id));
    // Attribute changes come after the level-ups, because a level-up heals fully and would undo
    // the drop of companion 9 to zero hp.
    profile.teammateAttributeWithId("7", "like", 95);
    profile.teammateAttributeWithId("9", "hp", -10000);
    for (int choice = 1; choice <= 30; ++choice)
        p.ChooseIDMap[std::to_string(500 + choice)] = Value(choice % 3 + 1);
    for (int group : {3, 5, 6})
        p.rewardSpecialMap[std::to_string(group)] =
            Value(qoru::ValueMap{{"rewardId", Value(group + 30)}, {"num", Value(group * 2)}, {"price", Value(60)}});

    boForever& f = profile.forever;
    f.gold = Value(987654);
    f.diamond = Value(4321);
    f.limitPower = Value(80);
    f.hotSpringLevel = Value(6);
    f.priceNumber = Value(198);
    // Ids 41 to 70 with counts 3 to 90; they start past 38 to 40, which addGoods counts as
    // diamonds, gold and stamina.
    for (int goods = 1; goods <= 30; ++goods)
        f.bagMap[std::to_string(goods + 40)] = Value(goods * 3);
    for (int picture = 1; picture <= 80; ++picture)
        f.photoEventArray.push_back(Value(picture));
    // A new game already owns cloth 27, so 28 to 36 are added and no number is in the list twice.
    for (int cloth = 27; cloth <= 36; ++cloth)
        if (cloth != 27)
            f.clothesArray.push_back(Value(cloth));
    f.smallGamesTime = {Value(1700000000), Value(0), Value(1699913600), Value(0), Value(0), Value(0)};
    f.smallGamesUnlock = {Value(1), Value(2), Value(3)};
    f.IAPValueMap = {{"3", Value(2)}, {"7", Value(1)}};
    f.highestScoreOfSmallGameMap = {{"1", Value(5400)}, {"4", Value(120)}};
    f.completeTask = {Value(1), Value(2), Value(5)};
    f.sharedCGIDVec = {Value(12)};
    f.lastOpenJinNangTime = Value(1700000500);
}
