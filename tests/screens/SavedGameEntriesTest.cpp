#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "ScreenStage.h"
#include "core/GameEntries.h"
#include "platform/base/Random.h"
#include "platform/engine/EntryRegistry.h"
#include "story/EventLayer.h"

using namespace qoru;

namespace {

constexpr int savedLevel = 23;

// One save as a prepared profile leaves it: a story without a file number, at level 23, with companion 2 at
// half its hit points. The game then starts afresh on it, its story not loaded yet, as the host does.
class SavedGameEntries : public ScreenStage {
protected:
    void SetUp() override {
        ScreenStage::SetUp();
        profile().newGameFile();
        profile().player.name = Value("雪儿");
        profile().player.level = Value(savedLevel);
        profile().forever.gold = Value(1000);
        int maxHp = valueAt(profile().getteammateWithId("2"), "maxHp").asInt();
        profile().teammateAttributeWithId("2", "hp", -maxHp / 2);
        ASSERT_TRUE(profile().saveProfile());
        GameManager::purgeGameManager();
        VeyUserDefault::purgeShared();
        ASSERT_FALSE(profile().isGameRecordReady());
        EntryRegistry::shared().clear();
        registerGameEntries();
        Random::shared().seed(7);
    }
    void TearDown() override {
        EntryRegistry::shared().clear();
        EventLayer::setNamingScene(nullptr);
        ScreenStage::TearDown();
    }
};

// The companion's hit points in percent of its maximum; -1 without a maximum.
int hpShareOf(Player& player, const std::string& id) {
    ValueMap record = player.getteammateWithId(id);
    int maxHp = valueAt(record, "maxHp").asInt();
    return maxHp > 0 ? 100 * valueAt(record, "hp").asInt() / maxHp : -1;
}

struct EntryCase {
    const char* name;
    std::vector<std::string> arguments;
    // What the player does there; null when the screen is only looked at.
    std::function<void(Stage&)> play;
    // A text or a picture of the save that shows afterwards.
    std::string shownText;
    std::string shownPicture;
    // What the save file holds after the screen saved; null when the screen saves nothing on this road.
    std::function<void(Player& saved)> check;
};

void PrintTo(const EntryCase& entry, std::ostream* out) { *out << entry.name; }

class EachEntry : public SavedGameEntries, public testing::WithParamInterface<EntryCase> {};

// Taps the dialogue box of an event on stage once; false when no event runs.
bool tapThroughWords(Stage& stage) {
    if (!stage.find<EventLayer>())
        return false;
    if (!stage.tapPicture("portrait/dialog_bg_1.png"))
        stage.tapPicture("portrait/dialog_bg_2.png");
    stage.advance(0.6f);
    return true;
}

// Taps each wound point of the treatment as it shows until the companion is whole.
void healCompanionTwo(Stage& stage) {
    stage.tap(Vec2(95, 352));
    ASSERT_TRUE(stage.tapPicture("btn_treat.png"));
    for (int tap = 0; tap < 60 && !stage.findByPicture("WhackAMole/treat_cg_2.jpg"); ++tap) {
        // The companion's words before the healing are tapped through as a player does.
        if (tapThroughWords(stage))
            continue;
        Node* wound = nullptr;
        for (int frame = 0; frame < 120 && !wound; ++frame) {
            stage.frames(1);
            wound = stage.findByName("wound");
        }
        if (!wound)
            continue;
        Random::shared().queue({9});
        stage.tap(wound);
    }
    for (int tap = 0; tap < 60 && tapThroughWords(stage); ++tap) {
    }
    stage.advance(0.5f);
}

} // namespace

TEST_P(EachEntry, OpensOnTheSavedGameAndItsChangesReachTheFile) {
    const EntryCase& entry = GetParam();
    ASSERT_EQ(EntryRegistry::shared().open(entry.name, entry.arguments), "");
    stage.advance(2);
    if (entry.play)
        entry.play(stage);
    if (!entry.shownText.empty())
        EXPECT_TRUE(stage.findByText(entry.shownText)) << entry.shownText << " is not on screen";
    if (!entry.shownPicture.empty())
        EXPECT_TRUE(stage.findByPicture(entry.shownPicture)) << entry.shownPicture << " is not on screen";
    if (entry.check)
        entry.check(*reloaded());
}

std::vector<EntryCase> entryCases() {
    std::vector<EntryCase> cases{
        {"hub", {}, nullptr, std::to_string(savedLevel), "", nullptr},
        {"friends", {}, nullptr, std::to_string(savedLevel), "", nullptr},
        {"companion", {"2"}, nullptr, "", "", nullptr},
        // The list shows companion 2 as hurt; its treatment is paid for and saved with its hit points.
        {"treat",
         {},
         healCompanionTwo,
         "",
         "WhackAMole/treat_cg_2.jpg",
         [](Player& saved) {
             EXPECT_EQ(hpShareOf(saved, "2"), 100);
             EXPECT_EQ(saved.forever.gold.asInt(), 750);
             EXPECT_EQ(saved.player.level.asInt(), savedLevel);
         }},
    };
#if QORU_DEV_SCREENS
    // The developer's heal reaches the saved companions, and the hub it leaves for shows the saved level.
    cases.push_back({"cheat",
                     {},
                     [](Stage& stage) {
                         ASSERT_TRUE(stage.tapText("一键治疗"));
                         ASSERT_TRUE(stage.tapText("退出"));
                         stage.advance(2);
                     },
                     std::to_string(savedLevel),
                     "",
                     [](Player& saved) {
                         EXPECT_EQ(hpShareOf(saved, "2"), 100);
                         EXPECT_EQ(saved.player.name.asString(), "雪儿");
                     }});
#endif
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Entries, EachEntry, testing::ValuesIn(entryCases()),
                         [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

namespace {

// A phone on which no story was ever begun: the store holds the account and the sound switches only.
class EntriesWithoutASave : public ScreenStage, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ScreenStage::SetUp();
        profile();
        GameManager::purgeGameManager();
        VeyUserDefault::purgeShared();
        ASSERT_FALSE(VeyUserDefault::shared()->hasKey("name"));
        ASSERT_FALSE(profile().isGameRecordReady());
        EntryRegistry::shared().clear();
        registerGameEntries();
    }
    void TearDown() override {
        EntryRegistry::shared().clear();
        ScreenStage::TearDown();
    }
};

TEST_P(EntriesWithoutASave, OpenOnTheRecordANewGameStartsFrom) {
    ASSERT_EQ(EntryRegistry::shared().open(GetParam(), {}), "");
    stage.advance(2);
    ASSERT_TRUE(profile().isGameRecordReady());
    EXPECT_EQ(profile().player.level.asInt(), 1);
    EXPECT_EQ(profile().player.power.asInt(), 50);
    EXPECT_EQ(profile().getTeammatesIds().size(), 2u);
    EXPECT_FALSE(profile().getteammateWithId("2").empty());
    EXPECT_FALSE(profile().getteammateWithId("4").empty());

    // What the screen saves is that record, not an empty one.
    ASSERT_TRUE(profile().saveProfile());
    EXPECT_EQ(reloaded()->player.level.asInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Entries, EntriesWithoutASave, testing::Values("hub", "bag", "companions", "spring"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
