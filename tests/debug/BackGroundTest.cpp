/*
 * Works the developer's panel through its visible captions and checks what that does to the
 * profile. The fixture starts a new game and shows the panel; press() and enter() then act on the
 * stage and let a frame pass. Results are read from profile() in memory or from a second Player
 * that loads the store again, which proves that a change was saved. The last test needs no panel
 * and checks only how typed text is read as a number.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameStart.h"
#include "platform/engine/EditBox.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"

#if QORU_DEV_SCREENS

#include "debug/BackGround.h"

using namespace qoru;

namespace {

// The developer's panel on a new game, driven by its buttons.
class CheatPanel : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        // The new game has to be in place before the scene is built, so that the panel starts from
        // known values.
        profile().newGameFile();
        stage.run(BackGround::createScene());
    }

    void press(const std::string& caption) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caption is
        // printed to show which press went wrong.
        ASSERT_TRUE(stage.tapText(caption)) << caption;
        stage.frames(1);
    }
    // Opens the value pop-up of a command, types the value and confirms it.
    void enter(const std::string& caption, const std::string& value) {
        press(caption);
        auto* box = dynamic_cast<EditBox*>(stage.findByName("value"));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(stage.tap(box));
        box->typeText(value);
        ASSERT_TRUE(stage.tap(stage.findByName("confirm")));
        stage.frames(1);
    }
    // The profile as the store holds it, read again.
    ValueMap stored(int chapter) {
        // A separate object sees only what was saved. Player is reference counted, so it is let go
        // with release(), and the map is copied out before that.
        Player* reread = new Player();
        reread->loadProfile();
        ValueMap map = reread->getBigWorldMap(chapter);
        reread->release();
        return map;
    }
    int storedInt(const std::function<int(Player&)>& field) {
        Player* reread = new Player();
        reread->loadProfile();
        // The callback runs while the Player is still alive and returns a plain int, so nothing
        // refers to the object after its release.
        int value = field(*reread);
        reread->release();
        return value;
    }
};

TEST_F(CheatPanel, ValuesTypedIntoThePopUpReachTheSavedProfile) {
    enter("金币", "12345");
    enter("钻石", "-5x");
    enter("等级", "abc");
    EXPECT_EQ(storedInt([](Player& p) { return p.forever.gold.asInt(); }), 12345);
    EXPECT_EQ(storedInt([](Player& p) { return p.forever.diamond.asInt(); }), -5);
    EXPECT_EQ(storedInt([](Player& p) { return p.player.level.asInt(); }), 0) << "no digits read as 0";
    EXPECT_EQ(stage.findByName("popLayer"), nullptr) << "a confirm closes the pop-up";

    // Read again because the pop-up has just set the diamonds to -5; the goods should bring them
    // to 95.
    int diamonds = profile().forever.diamond.asInt();
    enter("背包加物品", "38");
    EXPECT_EQ(profile().forever.diamond.asInt(), diamonds + 100) << "goods 38 are diamonds";
}

TEST_F(CheatPanel, ATouchOutsideTheBoardClosesThePopUpAndChangesNothing) {
    int gold = profile().forever.gold.asInt();
    press("金币");
    ASSERT_NE(stage.findByName("popLayer"), nullptr);
    // This point lies on the board and the next one, near the corner, outside it. Only the second
    // may close the pop-up.
    stage.tap(Vec2(320, 480));
    EXPECT_NE(stage.findByName("popLayer"), nullptr) << "a touch on the board keeps it";
    stage.tap(Vec2(5, 5));
    stage.frames(1);
    EXPECT_EQ(stage.findByName("popLayer"), nullptr);
    EXPECT_EQ(profile().forever.gold.asInt(), gold);
}

TEST_F(CheatPanel, ChapterCommandsOpenAndCloseTheWorldMaps) {
    press("一键关闭关卡");
    ValueMap first = stored(1);
    // Closing everything leaves chapter 1 as in a new game: six sections, the first open with
    // unlock 0 and the second locked with -1.
    EXPECT_EQ(first.size(), 6u);
    EXPECT_EQ(first["1"].asValueMap()["unlock"].asInt(), 0);
    EXPECT_EQ(first["2"].asValueMap()["unlock"].asInt(), -1);
    EXPECT_TRUE(stored(2).empty());

    // Every section the chapters' lists name opens afresh, without stars.
    profile().player.WorldMap1["1"].asValueMap()["star"] = 3;
    // Section 1 was just given three stars, so the zero found below shows that its record was
    // written anew and not merely unlocked.
    press("开启前9关");
    for (int chapter : {1, 2}) {
        ValueMap list = FileUtils::getInstance()->getValueMapFromFile("zh-cn/data/sectionList_" +
                                                                      std::to_string(chapter) + ".plist");
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(list.empty());
        ValueMap opened = stored(chapter);
        for (const auto& [section, steps] : list) {
            ValueMap record = opened[section].asValueMap();
            EXPECT_EQ(record["unlock"].asInt(), 0) << chapter << "-" << section;
            EXPECT_EQ(record["star"].asInt(), 0) << chapter << "-" << section;
        }
    }
    EXPECT_TRUE(stored(10).empty()) << "chapter 10 is left alone";
}

TEST_F(CheatPanel, CompanionAttributesAreSetWithinTheirLimitsAndOnlyForCompanionsOwned) {
    // A new game owns companions 2 (麒麟) and 4 (南宫夜).
    press("同伴");
    press("麒麟");
    EXPECT_TRUE(stage.showsText("麒麟-属性"));
    press("好感度");
    auto* box = dynamic_cast<EditBox*>(stage.findByName("value"));
    ASSERT_TRUE(stage.tap(box));
    // 130 is above the limit for this attribute and must be stored as 120.
    box->typeText("130");
    ASSERT_TRUE(stage.tap(stage.findByName("confirm")));
    stage.frames(1);
    EXPECT_EQ(profile().getteammateWithId("2")["like"].asInt(), 120);

    press("同伴");
    press("易轩然");
    // The panel offers the pop-up for this companion too, so the confirm itself must notice that
    // there is no record and must not create one.
    press("攻击");
    box = dynamic_cast<EditBox*>(stage.findByName("value"));
    ASSERT_TRUE(stage.tap(box));
    box->typeText("99");
    ASSERT_TRUE(stage.tap(stage.findByName("confirm")));
    stage.frames(1);
    EXPECT_TRUE(profile().getteammateWithId("6").empty()) << "a companion not owned stays unowned";
}

TEST_F(CheatPanel, HotSpringAndHealingCommands) {
    profile().forever.hotSpringTimeHour = 3;
    // The starting hours are set in hotSpringTimeHour and the sum is read from hotSpringHours: 3 +
    // 10 = 13.
    enter("温泉加时间", "10");
    EXPECT_EQ(profile().forever.hotSpringHours.asInt(), 13);
    profile().forever.hotSpringTimeHour = 2147483647;
    enter("温泉加时间", "10");
    EXPECT_EQ(profile().forever.hotSpringHours.asInt(), 2147483647) << "the sum stops at the largest integer";
    press("一键解锁温泉");
    EXPECT_EQ(profile().forever.hotSpringLevel.asInt(), 11);
    // The unlock sets the hours to 350 and does not add to them; they stood at the largest integer
    // just before.
    EXPECT_EQ(profile().forever.hotSpringHours.asInt(), 350);

    profile().teammateAttributeWithId("2", "hp", -100000);
    // Makes sure the companion is dead first, otherwise the healing below would prove nothing.
    ASSERT_EQ(profile().getteammateWithId("2")["death"].asInt(), 1);
    press("一键治疗");
    ValueMap healed = profile().getteammateWithId("2");
    EXPECT_EQ(healed["hp"].asInt(), healed["maxHp"].asInt());
    EXPECT_EQ(healed["death"].asInt(), 0);
}

TEST(CheatPanelValue, ReadsSignAndLeadingDigitsWithin32Bits) {
    struct Case {
        const char* text;
        int value;
    };
    // Numbers beyond 32 bits stop at the nearest limit instead of wrapping. The smallest value is
    // written as -2147483647 - 1 because 2147483648 alone does not fit an int.
    for (const Case& c : std::vector<Case>{{"", 0},
                                           {"abc", 0},
                                           {"-5x", -5},
                                           {"12", 12},
                                           {"99999999999", 2147483647},
                                           {"-99999999999", -2147483647 - 1}})
        EXPECT_EQ(BackGround::readValue(c.text), c.value) << c.text;
}

} // namespace

#endif
