#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ELayer.h"
#include "core/gameObject.h"
#include "platform/base/Value.h"

namespace qoru {
class Event;
class MenuItemSprite;
class Node;
class Touch;
} // namespace qoru

class monsterCard;
class teammatesCard;

// One turn-based card battle: the lineup's companions at the bottom against the stage's monsters at the top.
// Companions and monsters act in turn, in slot order, through a chain of timed call-backs on the battle
// clock (the game manager's battle action manager, whose scheduler's time scale is the battle speed); the
// end hands the stars to the settlement. Every hit on a companion is written into its record; the battle
// itself saves only when the skip is paid.
class attackLayer : public ELayer, public gameObject {
public:
    // Null, with a log line, when the stage cannot be fought: no row for the stage id, no monster in the row,
    // or no companion in the stored lineup.
    static attackLayer* creatWithStageId(int stageId, int worldId, int sectionId);
    ~attackLayer() override;

    bool init() override;
    void onEnter() override;
    virtual bool onTouchBegan(qoru::Touch* touch, qoru::Event* event);
    // The battle music again after a dialogue event over the battle.
    void onEventFin(EventLayer* event) override;

    virtual int getWorldID() const { return WorldID; }
    virtual void setWorldID(int value) { WorldID = value; }
    virtual int getstageID() const { return stageID; }
    virtual void setstageID(int value) { stageID = value; }
    virtual int getsectionId() const { return sectionId; }
    virtual void setsectionId(int value) { sectionId = value; }
    virtual int getplayerAttackCount() const { return playerAttackCount; }
    virtual void setplayerAttackCount(int value) { playerAttackCount = value; }
    virtual int getmonsterAttackCount() const { return monsterAttackCount; }
    virtual void setmonsterAttackCount(int value) { monsterAttackCount = value; }

    // Set-up: the stage's row, the slots, the lineup and the music; then the screen. False when the data
    // cannot make a battle.
    bool initData();
    bool initUI();

    // The turn chain.
    void passAttack();
    void playerAttack();
    void monsterAttack();
    void playAnimation(teammatesCard* card, bool crit);
    void MonsterAnimation(monsterCard* card, bool crit);
    void CallFop(qoru::Node* node, int damage);
    void CallFom(teammatesCard* card, int damage);
    // Whether one side is all down; if so the settlement follows delay + 0.3 s later on the battle clock.
    // Modifies: the battle-over state.
    bool checkEnd(float delay);
    void calSettleInfo();

    // The animations' steps.
    void CallFomEffict(qoru::Node* node, int sound);
    void CallFomFly(qoru::Node* node, int flyId);
    void CallForMonseter(monsterCard* card, int skillId, qoru::Vec2 target, int damage, int sound);
    void CallForMonsetrUnderAttack(monsterCard* card, int damage);

    // Combined skills. The choice is [0], or the chosen skill's animation and entry; choosing takes three
    // beans from every member at once.
    qoru::ValueVector checkFitSkill(int attackerId);
    void playFitSkill(teammatesCard* card, int animation, qoru::ValueVector members, int nameCount);
    void CallFomA(int damage, int animation);
    void CallFomM(monsterCard* card, int damage);

    // The rules, as the turns apply them.
    // Damage of an attack, truncated toward zero; a negative result is replaced by 30 to 49 from one draw.
    static int damageOf(float attack, float defense, bool crit, const std::function<int()>& random);
    // Stars from the companions that took part and those that fell.
    static int starsFor(int tookPart, int fell);
    // The flyer's turn in degrees from its start to its target, 0 for a zero distance.
    static float companionFlyerTurn(const qoru::Vec2& from, const qoru::Vec2& to);
    static float monsterFlyerTurn(const qoru::Vec2& from, const qoru::Vec2& to);

    bool isBattleOver() const { return battleOver; }
    const qoru::ValueVector& getLineup() const { return lineup; }
    const qoru::ValueVector& getMonsterSlots() const { return monsterSlots; }
    const qoru::ValueVector& getLoadedSheets() const { return loadedSheets; }
    const std::vector<teammatesCard*>& getTeammateCards() const { return teammateCards; }
    const std::vector<monsterCard*>& getMonsterCards() const { return monsterCards; }

    static constexpr int settlementTag = 10001;
    static constexpr int settlementZ = 100;
    static constexpr float firstTurnDelay = 1.5f;

private:
    attackLayer() = default;

    // Modifies: the battle scheduler's time scale, which outlives the battle.
    void onSpeed(qoru::Ref* sender);
    // Modifies: "diamond" and the battle-over state; saves the profile once the settlement has paid.
    void onSkip(qoru::Ref* sender);
    void playBattleMusic();
    void addSettlement(int stars);
    // Runs the function after the delay on the battle clock.
    void later(float delay, const std::function<void()>& function);
    teammatesCard* teammateCardWithId(int id) const;
    monsterCard* monsterCardInSlot(int slot) const;
    int monsterIdInSlot(int slot) const;
    // Moves the counter onto a living entry, at most one lap; false when there is none.
    bool skipToLivingCompanion();
    bool skipToLivingMonster();
    // Whether every companion or every monster is down.
    bool isOneSideDown() const;
    // Empties the card's slot while it still holds that monster.
    void clearMonsterSlot(monsterCard* card);
    void dropMonster(monsterCard* card);
    void dropTeammate(teammatesCard* card);
    void addSkillSheet(int skillId);
    void addLoadedSheet(const std::string& name);

    qoru::MenuItemSprite* speedItem = nullptr;
    qoru::ValueMap fightInfo;
    qoru::ValueVector startingLineup;
    qoru::ValueVector lineup;
    qoru::ValueVector monsterSlots;
    std::vector<monsterCard*> monsterCards;
    std::vector<teammatesCard*> teammateCards;
    teammatesCard* currentAttacker = nullptr;
    qoru::ValueMap monsterPositions;
    qoru::ValueVector loadedSheets;
    int WorldID = 0;
    int stageID = 0;
    int sectionId = 0;
    int playerAttackCount = 0;
    int monsterAttackCount = 0;
    // Set once the battle is decided or skipped: from then on no turn call-back acts.
    bool battleOver = false;
    // Set when the last fall of a side is computed, before its blow lands and the end test runs: from then
    // on the skip is refused.
    bool decided = false;
    // The speed button's form, fixed when the screen is built: 1 locked, 2 two steps, 3 three steps.
    int speedSteps = 1;
};
