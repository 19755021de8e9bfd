#pragma once

#include <string>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Ref.h"
#include "platform/base/Value.h"
#include "platform/engine/Scene.h"
#include "platform/engine/TableView.h"

namespace qoru {
class Event;
class EventListenerCustom;
class Ref;
class Scene;
class Sprite;
class Touch;
} // namespace qoru

// Plays one section of a chapter: the steps its section list holds for it, one after the other. Each step
// puts a layer on the runner (a dialogue event, the lineup, a mini-game, a story movie, a choice table)
// and the runner waits until that layer reports back through onEventFin or the custom event "attackOver".
// A cleared section is replayed for its fights and its end only. The "end" step settles the section and
// replaces the scene; an ending plays its event, its picture and the finale curtain.
class sectionGameMain : public ELayer,
                        public gameObject,
                        public qoru::TableViewDataSource,
                        public qoru::TableViewDelegate {
public:
    // A new scene whose only child is the runner of the chapter's section.
    static qoru::Scene* createSceneWithSectionAndStage(int chapter, int stage);
    // Stores both numbers before the initialisation, so that the first step already sees them. The first
    // step runs inside this call. Null when the initialisation fails. Modifies: NumOfStar, reset to 0.
    static sectionGameMain* createWithSectionAndStage(int chapter, int stage);
    // Without chapter and section; nothing calls it.
    static qoru::Scene* createScene();
    ~sectionGameMain() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);

    virtual int getbigSectionNum() const { return bigSectionNum; }
    virtual void setbigSectionNum(int value) { bigSectionNum = value; }
    virtual int getsectionNum() const { return sectionNum; }
    virtual void setsectionNum(int value) { sectionNum = value; }
    virtual bool getispassed() const { return ispassed; }
    virtual void setispassed(bool value) { ispassed = value; }
    virtual int getAttackNum() const { return AttackNum; }
    virtual void setAttackNum(int value) { AttackNum = value; }
    virtual int getdealyCount() const { return dealyCount; }
    virtual void setdealyCount(int value) { dealyCount = value; }
    virtual int getchooseBg() const { return chooseBg; }
    virtual void setchooseBg(int value) { chooseBg = value; }
    virtual int getChooseID() const { return ChooseID; }
    virtual void setChooseID(int value) { ChooseID = value; }
    virtual bool getIsScrolled() const { return IsScrolled; }
    virtual void setIsScrolled(bool value) { IsScrolled = value; }

    // The choice table.
    qoru::Size cellSizeForTable(qoru::TableView* table) override;
    void tableCellTouched(qoru::TableView* table, qoru::TableViewCell* cell) override {}
    qoru::TableViewCell* tableCellAtIndex(qoru::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(qoru::TableView* table) override;
    void scrollViewDidScroll(qoru::ScrollView* view) override;
    void scrollViewDidZoom(qoru::ScrollView* view) override {}

    // Loads the section's steps and the replay flag.
    void initData();
    // Runs the next step; in a replay, scans on to the next fight or the end.
    void passedSection();
    void goEvent(int eventId);
    void goFight(int fightRow);
    void goSmallGame(int game);
    void goMovie(int movieId);
    // Records an ending and starts its event. Modifies: "lastEndID", "limitPower" (saved with the next save).
    void goOver(int endEventId);
    // Settles the section and replaces the scene. Modifies: "power", the stage records, "endWordNum",
    // NumOfStar, IsNewWorld, NeedShowTreat, NeedShowGift; saves the profile.
    void goEnd();
    // The record of the section the runner has moved on to, opened; at section 10 of chapter 10 it first
    // picks the ending route. Modifies: "endWordNum", and removes companion 10 off its route (saved).
    qoru::ValueMap openNewChapter();
    // Shows a choice, or plays the answer remembered for it.
    void chooseCheck(const qoru::ValueVector& options, const qoru::ValueVector& targets);
    // An option button. Modifies: "ChooseIDMap" and the section's seen events; saves the profile.
    void functionChoose(qoru::Ref* sender, const std::string& target);
    void onEventFin(EventLayer* event) override;

    // Nothing calls these.
    void goGame(int game) {}
    void goChoose() {}
    qoru::TableViewCell* createCellUnit(int index) { return nullptr; }

    // The assembled section list of the runner's chapter; empty when there is none.
    qoru::ValueMap readPlist();
    // The section list of a chapter on an ending route: chapters 1 to 9 prefer their "_iap3" list, chapter
    // 10 is its common list with the route's list laid over it. Empty for other chapters or missing files.
    static qoru::ValueMap readPlistOfChapter(int chapter, int route);

    static constexpr int stepZ = 10;
    static constexpr int tableZ = 1;
    static constexpr int stamina = 5;

protected:
    sectionGameMain() = default;

    // The step list ran out or could not be read: back to the chapter's section list, unsettled.
    void leaveToSectionList(const char* why);
    // A step that will never report back: the next one runs at the next frame instead.
    void nextStepLater();
    // The dictionary step of a first play.
    void runDictionaryStep(const qoru::ValueMap& step);
    // The owned candidate liked most plays its event; with none, the next step runs.
    void friendChoose(const qoru::ValueVector& candidates, const qoru::ValueVector& events);
    // The record of a section, made and stored as opening the chapter would make it when it is missing.
    qoru::ValueMap stageRecord(int chapter, int section);
    // Every section the chapter's list holds gets a record.
    void fillMissingStageRecords(int chapter);
    void takeEndingRoad(int endEventId);
    void removeChoiceBackground();
    void removeOwnListeners();
    // Replaces the running scene, or, while the runner is not shown yet, as soon as it is.
    void replaceScene(qoru::Scene* next);

    int bigSectionNum = 0;
    int sectionNum = 0;
    bool ispassed = false;
    int AttackNum = 0;
    int dealyCount = 0;
    int chooseBg = 0;
    int ChooseID = 0;
    bool IsScrolled = false;

    qoru::ValueVector stepList;
    qoru::ValueVector optionList;
    qoru::ValueMap optionMap;
    qoru::ValueMap branchMap;
    qoru::TableView* chooseTable = nullptr;
    qoru::Sprite* chooseBgSprite = nullptr;

    qoru::EventListenerCustom* attackOverListener = nullptr;
    qoru::EventListenerCustom* attackBeginListener = nullptr;
    // Set once the runner has settled, left for the section list or taken the ending road.
    bool leaving_ = false;
    qoru::RefPtr<qoru::Scene> pendingScene_;
};
