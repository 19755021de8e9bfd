/*
 * Plays one section of a chapter as a list of steps: dialogues, fights, small games, movies,
 * choices and endings. passedSection() takes the next step and starts its layer; the end of that
 * layer comes back through onEventFin() or the "attackOver" event and leads to passedSection()
 * again. A step that cannot run is passed over with nextStepLater(). Choices and companion picks
 * may swap the list for a branch. goEnd() writes the result to the profile, opens what comes next
 * and leaves, and leaving_ keeps late callbacks from starting anything after that.
 */
#include "story/sectionGameMain.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "battle/LineupLayer.h"
#include "battle/attackLayer.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "minigames/DiceGame.h"
#include "minigames/LinkLayer.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/MenuItem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "story/ChapterDetailsListLayer.h"
#include "story/ChaptersList.h"
#include "story/EventLayer.h"
#include "story/startMovieScene.h"
#include "story/storyMovie.h"
#include "ui/BoScrollviewMenu.h"
#include "ui/ChapterTransitionLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// The part of a text behind its first "|", and whether there was one with something behind it.
std::pair<std::string, bool> valueBehindBar(const std::string& text) {
    // "stage|12" gives "12" and true, while "end" and "stage|" both give false. Anything behind a
    // second bar is ignored.
    std::vector<std::string> parts = VeyClass::splitToVector(text, "|");
    if (parts.size() < 2 || parts[1].empty())
        return {"", false};
    return {parts[1], true};
}

// A choice that leads to one of these events counts as an ending and goes through goOver() instead
// of playing as an ordinary event.
bool isEndingTarget(int eventId) { return eventId == 10117 || eventId == 10118 || eventId == 4091; }

// The owned companions' ids in ascending order, so that a tie between two of them never depends on how
// the profile's map happens to be laid out.
std::vector<int> ownedCompanionIds(Player* player) {
    std::vector<int> ids;
    for (const Value& id : player->getTeammatesIds())
        ids.push_back(id.asInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

Scene* sectionGameMain::createSceneWithSectionAndStage(int chapter, int stage) {
    Scene* scene = Scene::create();
    scene->setName("sectionGameMain");
    if (sectionGameMain* runner = createWithSectionAndStage(chapter, stage))
        scene->addChild(runner);
    return scene;
}

// Chapter and section are set before init(), because init() already loads the steps and runs the
// first one.
sectionGameMain* sectionGameMain::createWithSectionAndStage(int chapter, int stage) {
    auto* runner = new sectionGameMain();
    runner->setbigSectionNum(chapter);
    runner->setsectionNum(stage);
    if (!runner->init()) {
        delete runner;
        return nullptr;
    }
    runner->autorelease();
    return runner;
}

// This runner gets just the base initialisation: it loads no steps, starts none and listens for no
// battle events.
Scene* sectionGameMain::createScene() {
    Scene* scene = Scene::create();
    auto* runner = new sectionGameMain();
    if (runner->ELayer::init()) {
        runner->autorelease();
        scene->addChild(runner);
    } else {
        delete runner;
    }
    return scene;
}

sectionGameMain::~sectionGameMain() { removeOwnListeners(); }

bool sectionGameMain::init() {
    if (!ELayer::init())
        return false;
    setName("sectionGameMain");
    IsScrolled = false;

    // Touches are taken but not swallowed, so the layers beneath still receive them.
    auto* touches = EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);

    // Listeners with a fixed priority are not tied to a node's life, and these handlers hold a
    // pointer to the runner. removeOwnListeners() therefore has to run before the runner is gone.
    attackOverListener = EventListenerCustom::create("attackOver", [this](EventCustom*) { passedSection(); });
    getEventDispatcher()->addEventListenerWithFixedPriority(attackOverListener, 1);
    // The battle is made when this event arrives, from the AttackNum that goFight() stored before
    // it showed the lineup.
    attackBeginListener = EventListenerCustom::create("attackBegin", [this](EventCustom*) {
        attackLayer* battle = attackLayer::creatWithStageId(AttackNum, bigSectionNum, sectionNum);
        if (!battle) {
            leaveToSectionList("the battle could not be made");
            return;
        }
        m_gameManager->addCloudwithLayer(this, battle);
    });
    getEventDispatcher()->addEventListenerWithFixedPriority(attackBeginListener, 1);

    // Stars of a battle won in a section that was left before its end belong to no other section.
    m_gameManager->setNumOfStar(0);
    // The steps have to be loaded first. The call after it may already start a layer or end the
    // section, although the runner is not in a scene yet.
    initData();
    passedSection();
    return true;
}

void sectionGameMain::onEnter() {
    ELayer::onEnter();
    // A section that ended while the runner was being made leaves once its scene shows; done earlier, the
    // replacement would be undone by the one that brings the runner in.
    if (pendingScene_.get()) {
        // The scene moves into a local first, which holds it during the call and leaves nothing
        // pending for another onEnter.
        RefPtr<Scene> next = std::move(pendingScene_);
        Director::getInstance()->replaceScene(next.get());
    }
}

// Exits of a section go through here. While the runner is not yet on screen, the target is kept
// for onEnter(), and a later target takes the place of an earlier one.
void sectionGameMain::replaceScene(Scene* next) {
    if (isRunning())
        Director::getInstance()->replaceScene(next);
    else
        pendingScene_ = next;
}

void sectionGameMain::onExit() {
    removeOwnListeners();
    ELayer::onExit();
}

bool sectionGameMain::onTouchBegan(Touch* touch, Event* event) { return true; }

// Only the runner's own listeners go: another screen may listen for the same events.
void sectionGameMain::removeOwnListeners() {
    // Clearing the pointers afterwards lets this run twice, from onExit() and again from the
    // destructor.
    if (attackOverListener)
        getEventDispatcher()->removeEventListener(attackOverListener);
    if (attackBeginListener)
        getEventDispatcher()->removeEventListener(attackBeginListener);
    attackOverListener = nullptr;
    attackBeginListener = nullptr;
}

// ---- loading and running the steps

ValueMap sectionGameMain::readPlistOfChapter(int chapter, int route) {
    FileUtils* files = FileUtils::getInstance();
    // The list with the "_iap3" name has precedence, and the plain one is read when it does not
    // exist. The route has no influence on these chapters.
    if (chapter >= 1 && chapter <= 9) {
        std::string name = VeyClass::LocalLanguages(formatted("data/sectionList_%d_iap3.plist", chapter));
        if (!files->isFileExist(name))
            name = VeyClass::LocalLanguages(formatted("data/sectionList_%d.plist", chapter));
        return files->getValueMapFromFile(name);
    }
    if (chapter != 10)
        return {};
    // The last chapter is put together from two lists: the common one, then the one of the route.
    // A section present in both takes the route's steps. With route 5, the files ending in 10_0
    // and 10_5 are merged in that order.
    ValueMap list = files->getValueMapFromFile(VeyClass::LocalLanguages("data/sectionList_10_0.plist"));
    for (auto& [stage, steps] :
         files->getValueMapFromFile(VeyClass::LocalLanguages(formatted("data/sectionList_10_%d.plist", route))))
        list[stage] = steps;
    return list;
}

ValueMap sectionGameMain::readPlist() { return readPlistOfChapter(bigSectionNum, m_player->player.endWordNum.asInt()); }

void sectionGameMain::initData() {
    ValueMap list = readPlist();
    // Without a list for the section, stepList stays as it is. On a new runner that means empty,
    // and passedSection() then goes back to the section list.
    const Value& steps = valueAt(list, std::to_string(sectionNum));
    if (steps.getType() == Value::Type::VECTOR)
        stepList = steps.asValueVector();
    else
        log("sectionGameMain: the list of chapter %d has no steps for section %d", bigSectionNum, sectionNum);
    dealyCount = 0;
    // A section whose record already holds 1 under "unlock" has been finished before, so this run
    // is a replay.
    ispassed = valueAt(stageRecord(bigSectionNum, sectionNum), "unlock").asInt() == 1;
}

// Starts exactly one step that waits for a callback, or leaves the section. Branches belong to the
// dictionary step that named them, so they are dropped before the next step is read.
void sectionGameMain::passedSection() {
    // A runner that has settled, left or reached an ending has nothing more to run.
    if (leaving_)
        return;
    branchMap.clear();
    // With the steps "story|5", "stage|3" and "end", a replay starts fight 3 at once, and the
    // "attackOver" after it leads straight to goEnd(). Dictionary steps are skipped as well, so a
    // replay asks no choices.
    if (ispassed) {
        // A replay plays only the fights and the end.
        while (true) {
            if (dealyCount < 0 || dealyCount >= static_cast<int>(stepList.size())) {
                leaveToSectionList("the replayed steps ran out before an end");
                return;
            }
            Value step = stepList[dealyCount++];
            if (step.getType() != Value::Type::STRING)
                continue;
            std::string text = step.asString();
            std::string kind = VeyClass::splitToVector(text, "|")[0];
            auto [value, hasValue] = valueBehindBar(text);
            if (kind == "end") {
                goEnd();
                return;
            }
            if ((kind == "stage" || kind == "over") && !hasValue) {
                log("sectionGameMain: step \"%s\" has no value; it is passed over", text.c_str());
                continue;
            }
            if (kind == "stage") {
                goFight(textToInt(value));
                return;
            }
            // The loop goes on after an ending step, and goOver() for its part schedules no
            // further step during a replay.
            if (kind == "over")
                goOver(textToInt(value));
        }
    }

    if (dealyCount < 0 || dealyCount >= static_cast<int>(stepList.size())) {
        leaveToSectionList("the steps ran out before an end");
        return;
    }
    // The counter moves first, so that a step whose layer reports back at once finds the next one.
    Value step = stepList[dealyCount++];
    if (step.getType() == Value::Type::MAP) {
        runDictionaryStep(step.asValueMap());
        return;
    }
    if (step.getType() != Value::Type::STRING) {
        log("sectionGameMain: step %d of section %d-%d is neither a text nor a dictionary", dealyCount, bigSectionNum,
            sectionNum);
        nextStepLater();
        return;
    }
    std::string text = step.asString();
    log(">>>>%s", text.c_str());
    std::string kind = VeyClass::splitToVector(text, "|")[0];
    auto [valueText, hasValue] = valueBehindBar(text);
    if (kind == "end") {
        goEnd();
        return;
    }
    bool known = kind == "story" || kind == "stage" || kind == "game" || kind == "over" || kind == "movie";
    // A step with an unknown word or without a value would otherwise leave the section waiting for
    // a callback that never comes.
    if (!known || !hasValue) {
        log(known ? "sectionGameMain: step \"%s\" has no value; the next step runs"
                  : "sectionGameMain: step \"%s\" is of no known kind; the next step runs",
            text.c_str());
        nextStepLater();
        return;
    }
    int value = textToInt(valueText);
    if (kind == "story")
        goEvent(value);
    else if (kind == "stage")
        goFight(value);
    else if (kind == "game")
        goSmallGame(value);
    else if (kind == "over")
        goOver(value);
    else
        goMovie(value);
}

// The next step waits for the scheduler instead of being called directly. The caller can finish
// its own work first, such as storing a choice, and a row of unusable steps does not nest calls.
void sectionGameMain::nextStepLater() {
    scheduleOnce([this](float) { passedSection(); }, 0, "nextStep");
}

// The way out when a section cannot go on. It writes nothing to the section's record, so the
// section does not count as finished.
void sectionGameMain::leaveToSectionList(const char* why) {
    log("sectionGameMain: section %d-%d: %s; back to the section list", bigSectionNum, sectionNum, why);
    leaving_ = true;
    replaceScene(ChapterDetailsListLayer::createSceneWithID(bigSectionNum));
}

// The event is noted for this section before it plays, so the note is made even when the event
// cannot be shown.
void sectionGameMain::goEvent(int eventId) {
    m_player->addEventIDToChapter(bigSectionNum, sectionNum, eventId);
    if (!m_gameManager->addEvent(this, eventId, stepZ, true))
        nextStepLater();
}

void sectionGameMain::goFight(int fightRow) {
    // The row is kept for the "attackBegin" handler, since the fight starts after the lineup and
    // not here.
    AttackNum = fightRow;
    LineupLayer* lineup = LineupLayer::createWithIDs(bigSectionNum, sectionNum);
    if (!lineup) {
        leaveToSectionList("the lineup could not be made");
        return;
    }
    lineup->setPosition(Vec2(0, 0));
    addChild(lineup, GameManager::overlayZ);
}

void sectionGameMain::goSmallGame(int game) {
    // A game that cannot be made falls through to the message at the bottom, just like a number
    // other than 2 or 3, and the section goes on without it.
    if (game == 2) {
        if (DiceGame* dice = DiceGame::createDiceGameLayer(true, true)) {
            dice->setmapNum(bigSectionNum);
            dice->setstageNum(sectionNum);
            addChild(dice, GameManager::overlayZ);
            return;
        }
    } else if (game == 3) {
        if (LinkLayer* link = LinkLayer::create(true)) {
            addChild(link, GameManager::overlayZ);
            return;
        }
    }
    log("sectionGameMain: game %d cannot be played in a section; the next step runs", game);
    nextStepLater();
}

void sectionGameMain::goMovie(int movieId) {
    storyMovie* movie = storyMovie::creatWithID(movieId);
    if (!movie) {
        log("sectionGameMain: movie %d could not be made; the next step runs", movieId);
        nextStepLater();
        return;
    }
    addChild(movie, stepZ);
}

// ---- endings and the end of a section

void sectionGameMain::goOver(int endEventId) {
    boPlayer& record = m_player->player;
    // The id is stored before the event starts, because onEventFin() compares against it to
    // recognise the ending.
    record.lastEndID = Value(endEventId);
    boForever& account = m_player->forever;
    // The limit is tested before adding, so the value can pass 100 once: 95 becomes 105 and then
    // stays there.
    if (account.limitPower.asInt() <= 99)
        account.limitPower = Value(account.limitPower.asInt() + 10);
    if (!m_gameManager->addEvent(this, endEventId, stepZ, false) && !ispassed)
        nextStepLater();
}

// From here the runner is on its way out. The picture of the ending covers the screen while the
// transition leads to the opening movie; a missing picture is left out and the transition still
// runs.
void sectionGameMain::takeEndingRoad(int endEventId) {
    leaving_ = true;
    Size visible = Director::getInstance()->getVisibleSize();
    Sprite* picture = Sprite::create(formatted("cg/cg_%d.jpg", endEventId));
    if (picture) {
        picture->setPosition(Vec2(visible.width / 2, visible.height / 2));
        addChild(picture, stepZ);
    }
    m_gameManager->addChapterTransitionAnimationWithScene(this, startMovieScene::createScene(),
                                                          ChapterTransitionLayer::finaleChapter);
}

ValueMap sectionGameMain::stageRecord(int chapter, int section) { return m_player->stageRecord(chapter, section); }

void sectionGameMain::fillMissingStageRecords(int chapter) {
    ValueMap world = m_player->getBigWorldMap(chapter);
    // Sections of the list that the chapter's map already holds are left alone, so their progress
    // is not touched. Keys that do not give a number from 1 up are skipped.
    for (const auto& [stage, steps] : readPlistOfChapter(chapter, m_player->player.endWordNum.asInt())) {
        int section = textToInt(stage);
        if (section >= 1 && world.count(std::to_string(section)) == 0)
            stageRecord(chapter, section);
    }
}

// Gives the record of the section that bigSectionNum and sectionNum name now, marked as open.
// goEnd() has to advance sectionNum before the call, as the special case for 10-10 depends on it.
ValueMap sectionGameMain::openNewChapter() {
    boPlayer& record = m_player->player;
    if (bigSectionNum == 10 && sectionNum == 10) {
        log(">>>>>_player->playerModel._endWordNum = %d", record.endWordNum.asInt());
        // The route is chosen once, while section 10 is still marked -1, and a route of 5 is kept
        // as it is.
        if (record.endWordNum.asInt() != 5 && valueAt(stageRecord(10, 10), "unlock").asInt() == -1) {
            std::vector<int> ids = ownedCompanionIds(m_player);
            // The search starts at 80 and needs a higher value, so an affection of exactly 80
            // chooses nobody. With 85, 92 and 92 the first companion with 92 wins, which is the
            // one with the lower id. When nobody passes 80, the route stays as it was.
            int best = 80;
            bool allFond = true;
            for (int id : ids) {
                int like = valueAt(m_player->getteammateWithId(std::to_string(id)), "like").asInt();
                allFond = allFond && like >= 80;
                if (like > best) {
                    best = like;
                    record.endWordNum = Value(id);
                }
            }
            // This comes after the search and overrides it: with at least 13 companions, all at 80
            // or more, the route is 15.
            if (ids.size() > 12 && allFond)
                record.endWordNum = Value(15);
        }
        log(">>>>>_player->playerModel._endWordNum = %d", record.endWordNum.asInt());
        // Unless the route is 10, the entry "teammate10" leaves the profile. The profile is saved
        // here just when there was something to remove.
        if (record.endWordNum.asInt() != 10 && record.teammatesMap.erase("teammate10") > 0)
            m_player->saveProfile();
        // The route's list may hold sections the chapter was not opened with.
        fillMissingStageRecords(10);
    }
    ValueMap next = stageRecord(bigSectionNum, sectionNum);
    next["unlock"] = Value(0);
    return next;
}

// Writes the result first, then opens the next section or chapter, saves, and finally chooses the
// screen to show. The guard at the top keeps a second call from charging power or counting the run
// twice.
void sectionGameMain::goEnd() {
    if (leaving_)
        return;
    leaving_ = true;
    // Both numbers are copied, because the members move on to what is opened next while the result
    // still belongs to the section just played.
    const int chapter = bigSectionNum;
    const int section = sectionNum;
    boPlayer& record = m_player->player;
    ValueMap stage = stageRecord(chapter, section);
    record.power = Value(addSaturated(record.power.asInt(), -stamina));
    // Read before "unlock" is set to 1 on the next line; read afterwards, every run would look
    // like a replay and nothing would ever open.
    bool replay = valueAt(stage, "unlock").asInt() == 1;
    stage["unlock"] = Value(1);
    stage["challengeNum"] = Value(addSaturated(valueAt(stage, "challengeNum").asInt(), -1));
    // The better result stays: a stored 3 is not lowered by a run with 2. The counter is then
    // cleared so that these stars are not credited again.
    stage["star"] = Value(std::max(valueAt(stage, "star").asInt(), m_gameManager->getNumOfStar()));
    m_gameManager->setNumOfStar(0);
    m_player->setWordWithIDforDict(chapter, section, stage);
    if (!replay) {
        // The size of the list serves as the number of its last section. In a chapter with 12
        // sections, finishing 11 opens 12, and finishing 12 moves on to the next chapter.
        int stages = static_cast<int>(readPlist().size());
        if (section < stages) {
            sectionNum = section + 1;
            // Finishing 10-9 brings openNewChapter() to section 10, which is where the final route
            // is settled.
            m_player->setWordWithIDforDict(chapter, section + 1, openNewChapter());
        } else {
            bigSectionNum = chapter + 1;
            // The count is the list's as it stands before the route may change below.
            int count = static_cast<int>(readPlistOfChapter(chapter + 1, record.endWordNum.asInt()).size());
            if (chapter + 1 <= 10) {
                log("通关了");
                // A chapter the player already has is not opened again, so its records and the
                // route stay as they are.
                if (!VeyClass::containsValueVector(m_player->getWorldMapsIDs(), Value(chapter + 1))) {
                    // This comes before the records are filled in below, since the list of chapter
                    // 10 depends on the route.
                    if (record.yingMoLike.asInt() >= 80)
                        record.endWordNum = Value(5);
                    m_gameManager->setIsNewWorld(true);
                    m_player->openNewWordWithID(chapter + 1, count);
                    if (chapter + 1 == 10)
                        fillMissingStageRecords(10);
                }
            }
        }
    }
    getEventDispatcher()->dispatchCustomEvent("ResourcesToModify");
    m_player->saveProfile();

    // Looks through the team for a companion who is dead or has at most half of the full health.
    // Slots that are empty, hold "0" or name somebody not owned are skipped, and the first match
    // is enough.
    for (const Value& slot : ValueVector(record.teammatesList)) {
        std::string id = slot.asString();
        if (id.empty() || id == "0" || !VeyClass::containsValueVector(m_player->getTeammatesIds(), Value(id)))
            continue;
        ValueMap companion = m_player->getteammateWithId(id);
        // 50 of 100 counts and 51 does not. The product is computed in 64 bits, so doubling a
        // large value cannot overflow.
        if (valueAt(companion, "death").asInt() == 1 ||
            int64_t{valueAt(companion, "hp").asInt()} * 2 <= valueAt(companion, "maxHp").asInt()) {
            m_gameManager->setNeedShowTreat(true);
            break;
        }
    }
    m_gameManager->setNeedShowGift(true);
    // A new chapter sends the player to the chapter list, otherwise to the sections of
    // bigSectionNum.
    replaceScene(m_gameManager->getIsNewWorld() ? ChaptersList::createScene()
                                                : ChapterDetailsListLayer::createSceneWithID(bigSectionNum));
}

// ---- choices, companion picks and branches

void sectionGameMain::runDictionaryStep(const ValueMap& step) {
    // Options and targets are filled in step, as are candidates and events, so that the same index
    // belongs together in each pair.
    ValueVector options, targets, candidates, events;
    for (const auto& [key, value] : step) {
        std::vector<std::string> parts = VeyClass::splitToVector(key, "|");
        const std::string& word = parts[0];
        std::string number = parts.size() > 1 ? parts[1] : "";
        if (word == "choose" || word == "friend") {
            // "choose|2" with the value "story|305" becomes option 2 with target 305. The word in
            // front of the value's bar is not read.
            auto [target, hasTarget] = valueBehindBar(value.asString());
            if (number.empty() || !hasTarget) {
                log("sectionGameMain: \"%s\" lacks its number or its event; it is left out", key.c_str());
                continue;
            }
            if (word == "choose") {
                options.push_back(Value(number));
                targets.push_back(Value(target));
            } else {
                candidates.push_back(Value(number));
                events.push_back(value);
            }
        } else if (word == "bg") {
            // For these two words the number stands in the key itself, and the value is ignored.
            chooseBg = textToInt(number);
        } else if (word == "chooseID") {
            ChooseID = textToInt(number);
        } else {
            // Any other key is kept as a branch, under which onEventFin() looks up the id of the
            // event that has ended.
            branchMap[key] = value;
        }
    }
    // Nothing is shown before the whole dictionary has been read, because the background and the
    // choice id may come after the options. Choices win when a step holds both choices and picks.
    if (!options.empty()) {
        chooseCheck(options, targets);
    } else if (!candidates.empty()) {
        friendChoose(candidates, events);
    } else {
        log("sectionGameMain: a dictionary step of section %d-%d has neither choices nor picks; the next step runs",
            bigSectionNum, sectionNum);
        nextStepLater();
    }
}

void sectionGameMain::friendChoose(const ValueVector& candidates, const ValueVector& events) {
    std::vector<std::pair<int, std::string>> order;
    for (size_t k = 0; k < candidates.size() && k < events.size(); ++k)
        order.emplace_back(candidates[k].asInt(), events[k].asString());
    // By companion id, so that a tie is decided the same way on every build.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ValueVector owned = m_player->getTeammatesIds();
    // Starting at 0 with a strict comparison leaves out companions without affection. If companion
    // 3 has 40, companion 7 has 60 and companion 9 is not owned, the event of 7 plays; with 60 for
    // both 3 and 7, it is that of 3.
    int best = 0;
    int event = 0;
    for (const auto& [id, eventText] : order) {
        if (!VeyClass::containsValueVector(owned, Value(std::to_string(id))))
            continue;
        int like = valueAt(m_player->getteammateWithId(std::to_string(id)), "like").asInt();
        if (like > best) {
            best = like;
            event = textToInt(valueBehindBar(eventText).first);
        }
    }
    // The event stays 0 when nobody qualifies, and also when the chosen entry gives the number 0.
    if (event == 0) {
        log("sectionGameMain: no companion of the pick in section %d-%d is owned and liked; the next step runs",
            bigSectionNum, sectionNum);
        nextStepLater();
        return;
    }
    if (!m_gameManager->addEvent(this, event, stepZ, false))
        nextStepLater();
}

void sectionGameMain::chooseCheck(const ValueVector& options, const ValueVector& targets) {
    // A choice without an id is asked every time: it has no place to be remembered under.
    if (ChooseID != 0) {
        // A choice answered earlier is not asked again: its stored target plays at once, and no
        // table appears.
        const Value& remembered = valueAt(m_player->player.ChooseIDMap, std::to_string(ChooseID));
        if (!remembered.isNull()) {
            if (!m_gameManager->addEvent(this, remembered.asInt(), stepZ, false))
                nextStepLater();
            return;
        }
    }
    Size visible = Director::getInstance()->getVisibleSize();
    if (chooseBg != 0) {
        // A background left from an earlier choice is taken away first, otherwise its pointer
        // would be lost and the picture would stay.
        if (chooseBgSprite)
            chooseBgSprite->removeFromParentAndCleanup(true);
        chooseBgSprite = Sprite::create(formatted("bg/bg_%d.jpg", chooseBg));
        if (chooseBgSprite) {
            chooseBgSprite->setPosition(Vec2(visible.width / 2, visible.height / 2));
            addChild(chooseBgSprite);
        }
    }
    // The table reads these members through the callbacks below, so they are filled before it is
    // created.
    optionList = options;
    optionMap.clear();
    for (size_t k = 0; k < options.size() && k < targets.size(); ++k)
        optionMap[std::to_string(options[k].asInt())] = targets[k];
    // Sorting cannot mix up the targets, because they are looked up by option number and not by
    // position.
    VeyClass::quickSort(optionList);

    if (chooseTable)
        chooseTable->removeFromParentAndCleanup(true);
    chooseTable = TableView::create(this, Size(400, 560));
    chooseTable->setAnchorPoint(Vec2(0.5f, 1.0f));
    // The position counts for the middle of the top edge just set as anchor, which a scroll view
    // ignores unless told otherwise. The view is 560 high and a cell 88, so six options fit whole
    // and further ones need scrolling.
    chooseTable->ignoreAnchorPointForPosition(false);
    chooseTable->setDirection(ScrollView::Direction::VERTICAL);
    chooseTable->setPosition(VeyClass::shared()->getOriginPoint() + Vec2(424, 688));
    chooseTable->setDelegate(this);
    addChild(chooseTable, tableZ);
}

Size sectionGameMain::cellSizeForTable(TableView* table) { return Size(384, 88); }

ssize_t sectionGameMain::numberOfCellsInTableView(TableView* table) { return static_cast<ssize_t>(optionList.size()); }

TableViewCell* sectionGameMain::tableCellAtIndex(TableView* table, ssize_t idx) {
    TableViewCell* cell = table->dequeueCell();
    if (!cell)
        cell = TableViewCell::create();
    // A reused cell still holds the button of another option, which would stay beneath the new
    // one.
    cell->removeAllChildren();
    ssize_t count = static_cast<ssize_t>(optionList.size());
    if (idx < 0 || idx >= count)
        return cell;
    // Cell 0 sits at the bottom, so the options read in ascending order from the top.
    int option = optionList[static_cast<size_t>(count - 1 - idx)].asInt();
    std::string target = valueAt(optionMap, std::to_string(option)).asString();
    Sprite* picture = ScreenArt::file(VeyClass::LocalLanguages(formatted("talk/button_dialog_%d.png", option)));
    // The button holds its own copy of the target, so it does not depend on optionMap, which is
    // emptied when a choice is made.
    MenuItemSprite* item =
        MenuItemSprite::create(picture, nullptr, [this, target](Ref* sender) { functionChoose(sender, target); });
    item->setName(formatted("option %d", option));
    BoScrollviewMenu* menu = BoScrollviewMenu::create(item, nullptr);
    menu->setPosition(Vec2(0, 0));
    cell->addChild(menu);
    Vec2 rest(200, 44);
    // The buttons slide in from the right until the list has been scrolled; afterwards a cell
    // appears in place, so that scrolling does not replay the entrance.
    if (IsScrolled) {
        item->setPosition(rest);
    } else {
        float width = Director::getInstance()->getVisibleSize().width;
        // With three options the top cell has rank 1, starts at 1.15 times the width and takes
        // 0.33 seconds. The bottom one has rank 3, starts at 1.25 and takes 0.39, so the buttons
        // arrive from top to bottom.
        float rank = static_cast<float>(count - idx);
        item->setPosition(Vec2(width * (rank * 0.05f + 1.1f), 44));
        item->runAction(EaseBackOut::create(MoveTo::create(rank * 0.03f + 0.3f, rest)));
    }
    return cell;
}

void sectionGameMain::scrollViewDidScroll(ScrollView* view) { IsScrolled = true; }

void sectionGameMain::functionChoose(Ref* sender, const std::string& target) {
    // The table that holds the button goes now; the text is copied first.
    std::string chosen = target;
    // Once the table is gone its pointer is cleared, so the next chooseCheck() does not remove it
    // a second time.
    if (chooseTable) {
        optionList.clear();
        optionMap.clear();
        chooseTable->removeFromParentAndCleanup(true);
        chooseTable = nullptr;
    }
    int eventId = textToInt(chosen);
    m_player->addEventIDToChapter(bigSectionNum, sectionNum, eventId);
    // An ending has to pass through goOver(), otherwise its id would not be stored and
    // onEventFin() would treat it as an ordinary event.
    if (isEndingTarget(eventId))
        goOver(eventId);
    else if (!m_gameManager->addEvent(this, eventId, stepZ, false))
        nextStepLater();
    // Stored as the text of the target, which is what chooseCheck() plays when the same choice
    // comes up again.
    if (ChooseID != 0)
        m_player->player.ChooseIDMap[std::to_string(ChooseID)] = Value(chosen);
    m_player->saveProfile();
}

void sectionGameMain::removeChoiceBackground() {
    if (chooseBg != 0 && chooseBgSprite) {
        chooseBgSprite->removeFromParentAndCleanup(true);
        chooseBgSprite = nullptr;
        // Reset so that a later choice without a background of its own does not bring this one
        // back.
        chooseBg = 0;
    }
}

// Decides what follows a dialogue, in this order: the ending just reached, a branch named for this
// event, and otherwise the next step of the list.
void sectionGameMain::onEventFin(EventLayer* event) {
    // An event that ends while the runner is on its way out starts nothing more.
    if (leaving_)
        return;
    int eventId = event->geteventId();
    // The id belonged to the choice before this event; left in place, a later choice without one
    // would be remembered under it.
    ChooseID = 0;
    removeChoiceBackground();
    int lastEnd = m_player->player.lastEndID.asInt();
    // No ending has id 0: a profile that never reached one holds 0 there.
    if (lastEnd != 0 && eventId == lastEnd) {
        takeEndingRoad(eventId);
        return;
    }
    auto branch = branchMap.find(std::to_string(eventId));
    if (branch != branchMap.end()) {
        // A copy, so that clearing branchMap on the way cannot take the entry away.
        Value entry = branch->second;
        if (entry.getType() == Value::Type::MAP) {
            ValueVector candidates, events;
            for (const auto& [key, value] : entry.asValueMap()) {
                std::vector<std::string> parts = VeyClass::splitToVector(key, "|");
                // Other keys in such a branch are ignored. If no usable pick remains,
                // friendChoose() receives empty lists and moves on to the next step.
                if (parts[0] != "friend")
                    continue;
                if (parts.size() < 2 || parts[1].empty() || !valueBehindBar(value.asString()).second) {
                    log("sectionGameMain: \"%s\" lacks its number or its event; it is left out", key.c_str());
                    continue;
                }
                candidates.push_back(Value(parts[1]));
                events.push_back(value);
            }
            friendChoose(candidates, events);
            return;
        }
        if (entry.getType() == Value::Type::VECTOR) {
            // The branch takes the place of the whole list and starts at its first step. What was
            // left of the old list is not played any more, so the branch needs an "end" of its
            // own.
            stepList = entry.asValueVector();
            dealyCount = 0;
            branchMap.clear();
            passedSection();
            return;
        }
        log("sectionGameMain: the branch after event %d is neither steps nor a pick; the next step runs", eventId);
    }
    passedSection();
}
