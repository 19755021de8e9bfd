#pragma once

#include <string>
#include <vector>

#include "../core/GameStart.h"
#include "core/GameAudio.h"
#include "core/Player.h"
#include "core/StoreCodec.h"
#include "core/VeyClass.h"
#include "core/VeyUserDefault.h"
#include "platform/base/Settings.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SimpleAudioEngine.h"
#include "platform/engine/SpriteFrameCache.h"
#include "platform/engine/TextureCache.h"
#include "battle/LineupLayer.h"
#include "battle/attackLayer.h"
#include "story/EventLayer.h"
#include "story/sectionGameMain.h"
#include "support/TestFolder.h"
#include "support/TestPictures.h"

// A new game with sound on and section lists and event scripts of the test's own, in a folder searched
// before the sample assets. Sections are played as the section list would open them.
class SectionStage : public GameStart {
protected:
    void SetUp() override {
        GameStart::SetUp();
        qoru::FileUtils::getInstance()->addSearchPath(fixtures.path(), true);
        VeyClass::shared()->forgetOriginPoint();
        VeyUserDefault::shared()->saveBool("ismusic", true);
        profile().newGameFile();
        profile().player.name = qoru::Value("小满");
    }
    void TearDown() override {
        qoru::SpriteFrameCache::getInstance()->removeSpriteFrames();
        qoru::TextureCache::getInstance()->removeAllTextures();
        VeyClass::shared()->forgetOriginPoint();
        GameStart::TearDown();
    }

    // The section list of a chapter: one step list per section, "1" first.
    void sections(const std::string& file, const std::vector<qoru::ValueVector>& lists) {
        qoru::ValueMap root;
        for (size_t k = 0; k < lists.size(); ++k)
            root[std::to_string(k + 1)] = qoru::Value(lists[k]);
        fixtures.write("zh-cn/data/" + file, propertyListText(qoru::Value(root)));
    }
    void chapter(int number, const std::vector<qoru::ValueVector>& lists) {
        sections("sectionList_" + std::to_string(number) + ".plist", lists);
    }
    // Event id's script, one row a line, enciphered as the game reads it.
    void script(int id, const std::vector<std::string>& rows) {
        std::string text;
        for (const std::string& row : rows)
            text += row + "\r\n";
        std::string key = qoru::Settings::shared().getString("csv.key");
        fixtures.write("zh-tw/csv/" + std::to_string(id) + ".csv", rc4_base64_encrypt(key, text));
    }
    // An event that ends by itself after a tenth of a second.
    void shortEvent(int id) { script(id, {"1,wait,0,0,0.1", "2,fin,0,0"}); }
    void picture(const std::string& file, int width = 64, int height = 64) {
        fixtures.write(file, pngBytes(width, height));
    }

    // Opens the chapter with its count of sections, the first one open, with today's attempts as the
    // section list shows them before a section is played.
    void open(int chapter, int count) {
        profile().openNewWordWithID(chapter, count);
        for (int section = 1; section <= count; ++section)
            setMember(chapter, section, "timeLine", static_cast<int>(VeyClass::getTodayTime()));
    }
    qoru::ValueMap record(int chapter, int section) {
        return qoru::valueAt(profile().getBigWorldMap(chapter), std::to_string(section)).asValueMap();
    }
    int member(int chapter, int section, const std::string& name) {
        return qoru::valueAt(record(chapter, section), name).asInt();
    }
    void setMember(int chapter, int section, const std::string& name, int value) {
        qoru::ValueMap changed = record(chapter, section);
        changed[name] = qoru::Value(value);
        profile().setWordWithIDforDict(chapter, section, changed);
    }
    void ownCompanion(int id, int like, int hp = 100, int maxHp = 100, int death = 0) {
        profile().player.teammatesMap["teammate" + std::to_string(id)] = qoru::Value(qoru::ValueMap{
            {"ID", qoru::Value(id)},
            {"like", qoru::Value(like)},
            {"hp", qoru::Value(hp)},
            {"maxHp", qoru::Value(maxHp)},
            {"death", qoru::Value(death)},
            {"level", qoru::Value(1)},
        });
    }

    // Plays the section as the section list opens it: a new scene, shown at once.
    void play(int chapter, int section) {
        stage.run(sectionGameMain::createSceneWithSectionAndStage(chapter, section));
    }
    std::string sceneName() {
        qoru::Scene* running = qoru::Director::getInstance()->getRunningScene();
        return running ? running->getName() : "";
    }
    sectionGameMain* runner() {
        auto found = stage.collect([](qoru::Node* n) { return dynamic_cast<sectionGameMain*>(n) != nullptr; });
        return found.empty() ? nullptr : static_cast<sectionGameMain*>(found.front());
    }
    // The dialogue events on the stage, by id.
    std::vector<int> events() {
        std::vector<int> ids;
        for (qoru::Node* node : stage.collect([](qoru::Node* n) { return dynamic_cast<EventLayer*>(n) != nullptr; }))
            ids.push_back(static_cast<EventLayer*>(node)->geteventId());
        return ids;
    }
    bool shows(const std::string& name) { return stage.findByName(name) != nullptr; }
    // The lineup's fight button and a won battle's last result screen, as they report to the section: the
    // lineup asks for the battle and leaves, the clouds bring the battle in, and the battle's settlement
    // writes its stars, hands the section on and leaves.
    void winBattle(int stars) {
        LineupLayer* lineup = onStage<LineupLayer>();
        ASSERT_NE(lineup, nullptr);
        // The fight button stores the chosen companions first.
        if (!VeyClass::containsValueVector(profile().getTeammatesIds(), qoru::Value(2)))
            profile().newTeammateWithId("2");
        profile().player.teammatesList = {qoru::Value(2), qoru::Value(0), qoru::Value(0), qoru::Value(0)};
        qoru::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("attackBegin");
        lineup->removeFromParent();
        stage.advance(0.8f);
        attackLayer* battle = onStage<attackLayer>();
        ASSERT_NE(battle, nullptr);
        manager()->setNumOfStar(stars);
        qoru::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("attackOver");
        battle->removeFromParent();
        stage.frames(1);
    }
    bool lineupShows() { return onStage<LineupLayer>() != nullptr; }

    template <class T> T* onStage() {
        auto found = stage.collect([](qoru::Node* n) { return dynamic_cast<T*>(n) != nullptr; });
        return found.empty() ? nullptr : static_cast<T*>(found.front());
    }
    // A story-mode mini-game ends as it does once won: it hands the section on, then leaves.
    void endMiniGame(qoru::Node* game) {
        qoru::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("attackOver");
        game->removeFromParent();
        stage.frames(1);
    }

    // The profile as a new process would load it from the save file.
    Player* reloaded() {
        VeyUserDefault::purgeShared();
        Player* player = new Player();
        player->loadProfile();
        player->autorelease();
        return player;
    }

    // Numbers of the music and effects played, in order.
    static std::vector<int> played(const std::string& call) {
        std::vector<int> numbers;
        for (const std::string& path : qoru::SimpleAudioEngine::getInstance()->pathsOf(call)) {
            size_t underscore = path.rfind('_');
            if (underscore != std::string::npos)
                numbers.push_back(std::atoi(path.c_str() + underscore + 1));
        }
        return numbers;
    }
    static std::vector<int> effects() { return played("playEffect"); }
    static std::vector<int> musics() { return played("playBackgroundMusic"); }
    static bool contains(const std::vector<int>& list, int number) {
        return std::find(list.begin(), list.end(), number) != list.end();
    }

    TestFolder fixtures;
};

inline qoru::Value step(const char* text) { return qoru::Value(text); }
inline qoru::Value dictionary(qoru::ValueMap entries) { return qoru::Value(std::move(entries)); }
