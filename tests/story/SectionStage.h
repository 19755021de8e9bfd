#pragma once

#include <string>
#include <vector>

#include "StoryStage.h"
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

// The story stage with section lists of the test's own. Sections are played as the section list would
// open them.
class SectionStage : public StoryStage {
protected:
    void SetUp() override {
        StoryStage::SetUp();
        VeyClass::shared()->forgetOriginPoint();
    }
    void TearDown() override {
        qoru::SpriteFrameCache::getInstance()->removeSpriteFrames();
        qoru::TextureCache::getInstance()->removeAllTextures();
        VeyClass::shared()->forgetOriginPoint();
        StoryStage::TearDown();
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
            setMember(chapter, section, "timeLine", VeyClass::getTodayTime());
    }
    qoru::ValueMap record(int chapter, int section) {
        return qoru::valueAt(profile().getBigWorldMap(chapter), std::to_string(section)).asValueMap();
    }
    int64_t member(int chapter, int section, const std::string& name) {
        return qoru::valueAt(record(chapter, section), name).asInt64();
    }
    void setMember(int chapter, int section, const std::string& name, int64_t value) {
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
    sectionGameMain* runner() { return stage.find<sectionGameMain>(); }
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
        LineupLayer* lineup = stage.find<LineupLayer>();
        ASSERT_NE(lineup, nullptr);
        // The fight button stores the chosen companions first.
        if (!VeyClass::containsValueVector(profile().getTeammatesIds(), qoru::Value(2)))
            profile().newTeammateWithId("2");
        profile().player.teammatesList = {qoru::Value(2), qoru::Value(0), qoru::Value(0), qoru::Value(0)};
        qoru::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("attackBegin");
        lineup->removeFromParent();
        stage.advance(0.8f);
        attackLayer* battle = stage.find<attackLayer>();
        ASSERT_NE(battle, nullptr);
        manager()->setNumOfStar(stars);
        qoru::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("attackOver");
        battle->removeFromParent();
        stage.frames(1);
    }
    bool lineupShows() { return stage.find<LineupLayer>() != nullptr; }

    // A story-mode mini-game ends as it does once won: it hands the section on, then leaves.
    void endMiniGame(qoru::Node* game) {
        qoru::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("attackOver");
        game->removeFromParent();
        stage.frames(1);
    }

    static std::vector<int> musics() { return soundNumbers("playBackgroundMusic"); }
    static bool contains(const std::vector<int>& list, int number) {
        return std::find(list.begin(), list.end(), number) != list.end();
    }
};

inline qoru::Value step(const char* text) { return qoru::Value(text); }
inline qoru::Value dictionary(qoru::ValueMap entries) { return qoru::Value(std::move(entries)); }
