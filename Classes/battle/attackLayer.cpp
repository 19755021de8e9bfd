/*
 * Runs one turn-based battle from set-up to settlement. Set-up turns the stage row and the stored
 * lineup into slot lists and card lists; after that playerAttack and monsterAttack hand the turn
 * to each other through delayed callbacks. A blow is reckoned when its animation starts: a falling
 * card loses its slot at once, while its hit points drop later, when the hit lands. The slots
 * therefore decide who is alive and whether the battle is over. Once battleOver is set, pending
 * turn callbacks return early. The settlement's stars come from comparing the lineup with its
 * starting copy, or are a flat 3 after a skip.
 */
#include "battle/attackLayer.h"

#include <cmath>
#include <numbers>
#include <string>

#include "battle/BattleArt.h"
#include "battle/GameMovie.h"
#include "battle/SettleMentLayer.h"
#include "battle/monsterCard.h"
#include "battle/teammatesCard.h"
#include "core/GameAudio.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/ActionManager.h"
#include "platform/engine/Animate.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/EventDispatcher.h"
#include "platform/engine/EventListener.h"
#include "platform/engine/FileUtils.h"
#include "platform/engine/LayerColor.h"
#include "platform/engine/Menu.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/ProgressTo.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/SpriteFrameCache.h"
#include "ui/BoMenuItemSpriteScale.h"
#include "ui/GoldLayer.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

constexpr int companionSlots = 4;
constexpr int monsterSlotCount = 5;

float degrees(double radians) { return static_cast<float>(radians / std::numbers::pi * 180.0); }

// Handed to damageOf as its source of chance, so the damage rule itself does not depend on the
// shared generator.
int drawNumber() { return Random::shared().next(); }

// The slot text "index|id"; ids are read as integers whatever the stored kind.
int idInSlotText(const Value& slot) {
    // "2|31" gives 31. A text that does not split into exactly two parts gives 0, which the turns
    // read as an empty slot.
    std::vector<std::string> parts = VeyClass::splitToVector(slot.asString(), "|");
    return parts.size() == 2 ? textToInt(parts[1]) : 0;
}

} // namespace

// ---- creation and set-up

attackLayer* attackLayer::creatWithStageId(int stageId, int worldId, int sectionId) {
    // The ids go in before init, because initData looks up the stage row by stageID and picks the
    // music from WorldID and sectionId.
    auto* layer = new attackLayer();
    layer->WorldID = worldId;
    layer->sectionId = sectionId;
    layer->stageID = stageId;
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // A failed init may already have recorded sheets and retained cards; the destructor gives
    // those back.
    delete layer;
    return nullptr;
}

attackLayer::~attackLayer() {
    // One release per load: a battle built before this one is gone keeps the sheets it shares.
    for (const Value& sheet : loadedSheets)
        ScreenArt::releaseSheet(sheet.asString() + ".plist", sheet.asString() + ".png");
    // These are the references taken in initUI for cards still in the lists. A card that fell gave
    // its reference back when it left its list, so it is not released twice.
    for (monsterCard* card : monsterCards)
        card->release();
    for (teammatesCard* card : teammateCards)
        card->release();
}

// Order matters here: the sheets come before initUI, which builds its buttons from sprite frames,
// and the data comes before the screen, which reads the slots. The first turn is queued last, when
// both sides are known to have a card.
bool attackLayer::init() {
    if (!ELayer::init())
        return false;
    setName("attackLayer");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    frames->addSpriteFramesWithFile("textures/tAttack.plist");
    frames->addSpriteFramesWithFile(VeyClass::LocalLanguages("textures/tAttackLanguage.plist"));
    addLoadedSheet("textures/tAttack");
    addLoadedSheet(VeyClass::LocalLanguages("textures/tAttackLanguage"));

    auto* listener = EventListenerTouchOneByOne::create();
    // onTouchBegan accepts the touch, but without swallowing it, so listeners further down still
    // receive it.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

    // later() runs its delays as actions of this layer, so this manager has to be in place before
    // the first call. It puts the pauses between turns on the battle clock, where the speed button
    // affects them.
    setActionManager(m_gameManager->getBattleActionManager());
    if (!initData() || !initUI())
        return false;
    later(firstTurnDelay, [this] { passAttack(); });
    return true;
}

// Fills the two slot lists that the turns work on: lineup holds plain ids, monsterSlots holds
// "index|id" texts, and 0 marks an empty slot in both. Fails when the stage has no row or either
// side is empty.
bool attackLayer::initData() {
    const Value& row = valueAt(m_gameManager->fightMap, std::to_string(stageID));
    QORU_FAIL_IF(row.getType() != Value::Type::MAP, false, "attackLayer: the fight table has no stage %d", stageID);
    fightInfo = row.asValueMap();
    monsterPositions =
        FileUtils::getInstance()->getValueMapFromFile(VeyClass::LocalLanguages("data/monsterPosition.plist"));

    // The stored list may hold texts after a load, or fewer or more than four slots.
    const ValueVector& stored = m_player->player.teammatesList;
    if (stored.size() != companionSlots)
        log("attackLayer: the stored lineup holds %zu entries; it is read as four slots", stored.size());
    lineup.clear();
    for (int i = 0; i < companionSlots; ++i) {
        int id = i < static_cast<int>(stored.size()) ? stored[i].asInt() : 0;
        // In the guide the lineup may name companions the player does not own, so the record is
        // not demanded there.
        if (id != 0 && !m_gameManager->getisGuide() && m_player->getteammateWithId(std::to_string(id)).empty()) {
            log("attackLayer: companion %d of the lineup has no record; its slot stays empty", id);
            id = 0;
        }
        lineup.push_back(Value(id));
    }
    // The untouched copy is what calSettleInfo later compares with lineup to count who took part
    // and who fell.
    startingLineup = lineup;

    monsterSlots.clear();
    for (int i = 0; i < monsterSlotCount; ++i) {
        int id = 0;
        // The columns count from 1 and the slots from 0: "position1" fills slot 0 and "position5"
        // slot 4. A missing or empty cell leaves the slot at 0.
        const Value& cell = valueAt(fightInfo, formatted("position%d", i + 1));
        if (!cell.isNull() && !cell.asString().empty())
            id = cell.asInt();
        monsterSlots.push_back(Value(formatted("%d|%d", i, id)));
    }

    playerAttackCount = 0;
    monsterAttackCount = 0;
    // The skip doubles as the check that somebody is there, since it returns false after finding
    // every slot empty. It also leaves the counter on the first monster.
    QORU_FAIL_IF(!skipToLivingMonster(), false, "attackLayer: stage %d has no monster", stageID);
    QORU_FAIL_IF(!skipToLivingCompanion(), false, "attackLayer: the lineup of stage %d has no companion", stageID);
    // Back to slot 0; playerAttack skips empty slots itself before it picks a card.
    playerAttackCount = 0;
    playBattleMusic();
    return true;
}

// Builds the field from the slots and corrects the slots where a card cannot be made, so that a
// filled slot has a card behind it when the turns begin. It fails if either side ends up without
// cards.
bool attackLayer::initUI() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 centre = Director::getInstance()->getVisibleOrigin() + Vec2(visible.width / 2, visible.height / 2);
    const Vec2 origin = VeyClass::shared()->getOriginPoint();

    Sprite* background = ScreenArt::file(formatted("bg/bg_%d.jpg", valueAt(fightInfo, "bg").asInt()));
    background->setPosition(centre);
    addChild(background, 0);

    if (Node* smog = battleArt::particle("particle/smog.plist")) {
        smog->setPosition(Vec2(getContentSize().width / 2, getContentSize().height / 2));
        smog->setScale(2.5f);
        addChild(smog, 0);
    }

    for (int i = 0; i < monsterSlotCount; ++i) {
        int id = monsterIdInSlot(i);
        if (id == 0)
            continue;
        monsterCard* card = monsterCard::create(id);
        if (!card) {
            // Without this the slot would still count as a living monster, and the battle could
            // not be won.
            monsterSlots[i] = Value(formatted("%d|%d", i, 0));
            continue;
        }
        const std::string key = std::to_string(i);
        if (!VeyClass::isContainsKeyforMap(monsterPositions, key))
            log("attackLayer: slot %d has no position; its monster stands at the origin", i);
        card->setPosition(origin + VeyClass::stringToPointFunc(valueAt(monsterPositions, key).asString()));
        if (i == 0)
            card->setScale(1.1f);
        // The tag is the slot number, which monsterCardInSlot and clearMonsterSlot match on. The
        // falling z-order, 5 for slot 0 down to 1 for slot 4, draws the front slots over the later
        // ones.
        addChild(card, 5 - i, i);
        // The list keeps a reference of its own besides the one the field holds, so a card can
        // leave either without the other being left with a dead pointer.
        card->retain();
        monsterCards.push_back(card);
    }
    for (int i = 0; i < companionSlots; ++i) {
        int id = lineup[i].asInt();
        if (id == 0)
            continue;
        teammatesCard* card = teammatesCard::create(id);
        if (!card) {
            // Both lists are cleared: if the starting copy kept the id, calSettleInfo would count
            // this companion as fallen and take stars away.
            lineup[i] = startingLineup[i] = Value(0);
            continue;
        }
        // The tutorial form takes an id of its own; the slots follow the cards.
        if (card->getteammatesId() != id)
            lineup[i] = startingLineup[i] = Value(card->getteammatesId());
        // Slots keep their place even when others are empty: x is 104, 248, 392 and 536 for slots
        // 0 to 3.
        card->setPosition(origin + Vec2(104.0f + 144.0f * static_cast<float>(i), 236));
        addChild(card, 8);
        card->retain();
        teammateCards.push_back(card);
    }
    QORU_FAIL_IF(monsterCards.empty(), false, "attackLayer: no monster of stage %d could be made", stageID);
    QORU_FAIL_IF(teammateCards.empty(), false, "attackLayer: no companion of the lineup could be made");
    // The slot the counter stood on may have just been emptied because its card could not be made.
    skipToLivingMonster();

    const int limit = m_player->forever.limitPower.asInt();
    // The number of speeds on offer: a limit of 59 gives one, exactly 60 gives two, 61 or more
    // gives three.
    speedSteps = limit < 60 ? 1 : (limit == 60 ? 2 : 3);
    // The battle clock outlives this layer, so it may still run at the speed chosen in an earlier
    // battle; the button's first picture is taken from it. Rounding turns the float scale into a
    // whole number that can be compared.
    const int speed = static_cast<int>(std::lround(m_gameManager->getBattleScheduler()->getTimeScale()));
    std::string speedImage = "img_x1.png";
    if (speedSteps >= 2 && speed == 2)
        speedImage = "img_x2.png";
    else if (speedSteps == 3 && speed == 3)
        speedImage = "img_x3.png";
    speedItem = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame(speedImage), nullptr, nullptr,
                                                            [this](Ref* sender) { onSpeed(sender); });
    speedItem->setPosition(origin + Vec2(56, 66));
    speedItem->setName("speed");
    auto* skipItem = BoMenuItemSpriteScale::itemFromNormalSprite(ScreenArt::frame("fight_btn_tiaoguo.png"), nullptr,
                                                                 nullptr, [this](Ref* sender) { onSkip(sender); });
    skipItem->setPosition(origin + Vec2(546, 58));
    skipItem->setName("skip");
    Menu* menu = Menu::create(speedItem, skipItem, nullptr);
    menu->setPosition(Vec2(0, 0));
    addChild(menu, 0);

    if (GoldLayer* tips = GoldLayer::create(false, false)) {
        tips->setPosition(Vec2(0, 0));
        addChild(tips, 10);
    }
    return true;
}

void attackLayer::onEnter() {
    ELayer::onEnter();
    m_gameManager->addCloudBegan(this);
}

bool attackLayer::onTouchBegan(Touch*, Event*) { return true; }

void attackLayer::onEventFin(EventLayer*) { playBattleMusic(); }

void attackLayer::playBattleMusic() {
    // The section counts as the last one when its number equals the number of entries in the
    // world's map; that picks track 17 instead of 16.
    bool lastSection = static_cast<int>(m_player->getBigWorldMap(WorldID).size()) == sectionId;
    m_gameManager->getGameAudio()->playMusci(lastSection ? 17 : 16);
}

// ---- the rules

int attackLayer::damageOf(float attack, float defense, bool crit, const std::function<int()>& random) {
    float raw = crit ? (attack + attack) - defense : attack - defense;
    int damage = realToInt(raw);
    if (damage < 0)
        damage = random() % 20 + 30;
    return damage;
}

// Rates a battle by its losses. Nobody down gives 3; one down gives 2 if at least two took part;
// more down gives 1 as long as someone stands. Four started and two fell gives 1. When all who
// took part have fallen the result is 0, which the settlement shows as a loss.
int attackLayer::starsFor(int tookPart, int fell) {
    if (fell == 0)
        return 3;
    if (fell == 1)
        return tookPart >= 2 ? 2 : 0;
    return fell < tookPart ? 1 : 0;
}

// The angle off the vertical, in degrees, from the absolute distances: a target 100 across and 100
// up gives -45.
float attackLayer::companionFlyerTurn(const Vec2& from, const Vec2& to) {
    return -degrees(std::atan2(std::fabs(from.x - to.x), std::fabs(from.y - to.y)));
}

// Here the sideways distance keeps its sign, so the turn follows the side the target is on: 100 to
// the right and 100 down gives 45, 100 to the left gives -45.
float attackLayer::monsterFlyerTurn(const Vec2& from, const Vec2& to) {
    return degrees(std::atan2(to.x - from.x, std::fabs(from.y - to.y)));
}

// ---- helpers of the turns

void attackLayer::later(float delay, const std::function<void()>& function) {
    runAction(Sequence::create(DelayTime::create(delay), CallFunc::create(function), nullptr));
}

// A slot number out of range reads as 0, the same as an empty slot.
int attackLayer::monsterIdInSlot(int slot) const {
    return slot >= 0 && slot < static_cast<int>(monsterSlots.size()) ? idInSlotText(monsterSlots[slot]) : 0;
}

teammatesCard* attackLayer::teammateCardWithId(int id) const {
    for (teammatesCard* card : teammateCards)
        if (card->getteammatesId() == id)
            return card;
    return nullptr;
}

// Two slots may hold the same monster id, so the id alone is not enough; the tag tells the cards
// apart. Null when the slot is empty or its card has left the list.
monsterCard* attackLayer::monsterCardInSlot(int slot) const {
    int id = monsterIdInSlot(slot);
    monsterCard* found = nullptr;
    for (monsterCard* card : monsterCards)
        if (card->getMonsterId() == id && card->getTag() == slot)
            found = card;
    return found;
}

// Moves the counter forward to the next filled slot, staying put if it already stands on one. With
// lineup 0, 12, 0, 15 and the counter at 2 it stops at 3. After four failed steps the counter has
// come full circle and the result is false.
bool attackLayer::skipToLivingCompanion() {
    for (int step = 0; step < companionSlots; ++step) {
        if (lineup[playerAttackCount].asInt() != 0)
            return true;
        playerAttackCount = (playerAttackCount + 1) % companionSlots;
    }
    return false;
}

// The same walk over the five monster slots. Besides choosing who attacks next, the counter names
// the monster that playAnimation strikes.
bool attackLayer::skipToLivingMonster() {
    for (int step = 0; step < monsterSlotCount; ++step) {
        if (monsterIdInSlot(monsterAttackCount) != 0)
            return true;
        monsterAttackCount = (monsterAttackCount + 1) % monsterSlotCount;
    }
    return false;
}

// Empties the slot but leaves the card in monsterCards, so CallFomA can use it while it rebuilds
// that list. Anyone else who needs the card gone from both should call dropMonster.
void attackLayer::clearMonsterSlot(monsterCard* card) {
    for (int i = 0; i < monsterSlotCount; ++i)
        if (i == card->getTag() && monsterIdInSlot(i) == card->getMonsterId())
            monsterSlots[i] = Value(formatted("%d|%d", i, 0));
    // Once true it stays true. onSkip reads it to refuse a skip in the time between the deciding
    // blow being reckoned and checkEnd setting battleOver.
    decided = decided || isOneSideDown();
}

// The release may give up the last reference but the field's, so a caller that still needs the
// card must hold it, as playAnimation does with its RefPtr.
void attackLayer::dropMonster(monsterCard* card) {
    clearMonsterSlot(card);
    auto it = std::find(monsterCards.begin(), monsterCards.end(), card);
    if (it != monsterCards.end()) {
        monsterCards.erase(it);
        card->release();
    }
}

// Companions are found by id alone, without a slot, so each lineup entry with this id is emptied.
void attackLayer::dropTeammate(teammatesCard* card) {
    for (Value& id : lineup)
        if (id.asInt() == card->getteammatesId())
            id = Value(0);
    decided = decided || isOneSideDown();
    auto it = std::find(teammateCards.begin(), teammateCards.end(), card);
    if (it != teammateCards.end()) {
        teammateCards.erase(it);
        card->release();
    }
}

void attackLayer::addSkillSheet(int skillId) { addLoadedSheet(formatted("textures/tSkill_%d", skillId)); }

// Names may repeat on purpose: one entry stands for one load, and the destructor releases once per
// entry. Filtering out duplicates here would leave loads unreleased.
void attackLayer::addLoadedSheet(const std::string& name) { loadedSheets.push_back(Value(name)); }

// ---- the turns

void attackLayer::passAttack() { playerAttack(); }

// One companion's turn: choose the card, decide between a combined skill and a normal strike,
// lunge, and move the counter on. The next turn is not started here; it follows from CallFop or
// CallFomA once the strike has played.
void attackLayer::playerAttack() {
    if (battleOver)
        return;
    if (!skipToLivingCompanion()) {
        // Nobody is left to act, so the end is settled without waiting for a hit to land.
        checkEnd(0);
        return;
    }
    teammatesCard* card = teammateCardWithId(lineup[playerAttackCount].asInt());
    QORU_FAIL_IF_VOID(!card, "attackLayer: no card for companion %d", lineup[playerAttackCount].asInt());

    // This call already spends the beans when a skill is found, so it must run just once per turn.
    // Two entries mean a skill, its animation and its table row; a single 0 means none.
    ValueVector fit = checkFitSkill(card->getteammatesId());
    std::function<void()> afterLunge;
    if (fit.size() == 2) {
        int animation = fit[0].asInt();
        ValueMap entry = fit[1].asValueMap();
        afterLunge = [this, card, animation, entry] {
            if (battleOver)
                return;
            card->starAttack();
            const Value& members = valueAt(entry, "fitID");
            playFitSkill(card, animation,
                         members.getType() == Value::Type::VECTOR ? members.asValueVector() : ValueVector{},
                         valueAt(entry, "name").asInt());
        };
    } else {
        // The rate is a percentage: the draw lies in 0 to 99, so a rate of 25 hits on 0 to 24. It
        // is drawn before the lunge, and a combined skill draws none.
        bool crit = drawNumber() % 100 < card->getteammatesCrit();
        afterLunge = [this, card, crit] {
            // The check is needed inside the callback: a skip pauses the battle clock's actions,
            // but the lunge is not among them and can still finish afterwards.
            if (battleOver)
                return;
            card->starAttack();
            playAnimation(card, crit);
        };
    }
    // The lunge runs on the normal clock, so the battle speed leaves it alone.
    card->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(0, 40)), CallFunc::create(afterLunge), nullptr));

    // Stepping on first keeps the same companion from acting twice in a row while others live.
    // With slots 0 and 3 filled, the counter goes from 0 to 1 and then skips to 3. A lone survivor
    // comes round to itself.
    playerAttackCount = (playerAttackCount + 1) % companionSlots;
    skipToLivingCompanion();
}

// The monsters' counterpart of playerAttack, with no combined skills. MonsterAnimation carries the
// turn on; its hit ends in CallFom, which queues the next playerAttack.
void attackLayer::monsterAttack() {
    if (battleOver)
        return;
    if (!skipToLivingMonster()) {
        checkEnd(0);
        return;
    }
    monsterCard* card = monsterCardInSlot(monsterAttackCount);
    QORU_FAIL_IF_VOID(!card, "attackLayer: no card for the monster in slot %d", monsterAttackCount);
    bool crit = static_cast<float>(drawNumber() % 100) < card->getMonsterCrit();
    MonsterAnimation(card, crit);
    // MonsterAnimation has already been given its card, so moving the counter does not change who
    // strikes. With slots 0 and 2 filled, slot 2 is followed by 3, 4 and then 0.
    monsterAttackCount = (monsterAttackCount + 1) % monsterSlotCount;
    skipToLivingMonster();
}

// Plays a companion's single strike. Damage and a possible fall are settled up front; the pictures
// follow, and both branches end in CallForMonseter, which lands the hit and passes the turn.
void attackLayer::playAnimation(teammatesCard* card, bool crit) {
    if (battleOver)
        return;
    currentAttacker = card;
    // The target is the monster whose turn comes next, not the weakest or the nearest.
    skipToLivingMonster();
    // dropMonster may release the list's reference below, and the callbacks use the card seconds
    // later; the RefPtr, copied into them, keeps it alive until the last one has run.
    RefPtr<monsterCard> target(monsterCardInSlot(monsterAttackCount));
    if (!target) {
        log("attackLayer: companion %d has no monster to strike", card->getteammatesId());
        // Ends the turn all the same; without it no further turn would be queued and the battle
        // would stand still.
        CallFop(nullptr, 0);
        return;
    }
    int damage = damageOf(card->getteammatesAttack(), target->getMonsterDefense(), crit, drawNumber);
    // The slot is emptied before the hit is seen, so a skip during the flight already finds the
    // battle decided if this was the last monster.
    if (target->getMonsterHp() <= damage)
        dropMonster(target.get());

    const Vec2 from = card->getPosition();
    const Vec2 to = target->getPosition();
    if (!crit) {
        // The flyer merely carries the particle trail that CallFomFly hangs on it. It waits 0.4 s,
        // flies for 0.3 s, and then the hit begins.
        Sprite* flyer = ScreenArt::file("blank.png");
        flyer->setPosition(from);
        battleArt::onBattleClock(flyer);
        addChild(flyer, 9);
        int flyId = card->getnormalFlyAni();
        int flySound = card->getnormalFlymusic();
        int skill = card->getnormalAttackAni();
        int hitSound = card->getnoramlAttackMusic();
        flyer->runAction(Sequence::create(
            DelayTime::create(0.4f), CallFunc::create([this, flyer, flyId] { CallFomFly(flyer, flyId); }),
            CallFunc::create([this, flySound] { CallFomEffict(nullptr, flySound); }),
            Spawn::create(MoveTo::create(0.3f, to), RotateBy::create(0.3f, companionFlyerTurn(from, to)), nullptr),
            CallFunc::create([this, target, skill, to, damage, hitSound] {
                CallForMonseter(target.get(), skill, to, damage, hitSound);
            }),
            RemoveSelf::create(), nullptr));
        return;
    }

    // The cut-in of a critical attack.
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 visibleOrigin = Director::getInstance()->getVisibleOrigin();
    const Vec2 origin = VeyClass::shared()->getOriginPoint();
    const int id = card->getteammatesId();

    LayerColor* black = LayerColor::create(Color4B(0, 0, 0, 0));
    black->setPosition(visibleOrigin);
    battleArt::onBattleClock(black);
    // The cut-in takes every touch, so the speed and skip buttons wait until it has gone.
    auto* swallow = EventListenerTouchOneByOne::create();
    swallow->setSwallowTouches(true);
    swallow->onTouchBegan = [](Touch*, Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, black);
    addChild(black, 10);
    // The black layer is gone after 0.4 + 0.3 + 3.0 = 3.7 s. The white one above it is full from
    // 3.5 to 3.7 s, so the field comes back hidden behind white and shows as the white fades.
    // Change these times together.
    black->runAction(Sequence::create(DelayTime::create(0.4f), FadeTo::create(0.3f, 255), DelayTime::create(3.0f),
                                      RemoveSelf::create(), nullptr));

    LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 0));
    white->setPosition(visibleOrigin);
    battleArt::onBattleClock(white);
    addChild(white, 20);
    int skill = card->getcritAttackAni();
    int hitSound = card->getcritAttackmusic();
    // The hit starts after the fade-out, 4.0 s in, when the field can be seen again.
    white->runAction(Sequence::create(DelayTime::create(3.3f), FadeIn::create(0.2f), DelayTime::create(0.2f),
                                      FadeOut::create(0.3f),
                                      CallFunc::create([this, target, skill, to, damage, hitSound] {
                                          CallForMonseter(target.get(), skill, to, damage, hitSound);
                                      }),
                                      RemoveSelf::create(), nullptr));

    Sprite* backdrop = ScreenArt::file("attack/fight_bg.jpg");
    backdrop->setOpacity(0);
    backdrop->setPosition(Vec2(visible.width / 2, visible.height / 2));
    battleArt::onBattleClock(backdrop);
    black->addChild(backdrop, 10);
    // Begins at 0.7 s, when the black is full, and is faded out at 3.7 s, just as the black layer
    // goes.
    backdrop->runAction(Sequence::create(DelayTime::create(0.7f), FadeIn::create(0.2f), DelayTime::create(2.5f),
                                         FadeOut::create(0.3f), RemoveSelf::create(), nullptr));

    Sprite* figure = ScreenArt::file(formatted("attack/fight_%d.png", id));
    // With the anchor on the right edge, x = 0 places the whole figure off the left side of the
    // screen.
    figure->setAnchorPoint(Vec2(1, 0.5f));
    figure->setPosition(Vec2(0, visible.height / 2));
    battleArt::onBattleClock(figure);
    black->addChild(figure, 11);
    float across = visible.width <= 640 ? visible.width + 40 : visible.width;
    figure->runAction(Sequence::create(
        DelayTime::create(1.0f), CallFunc::create([this] { CallFomEffict(nullptr, 14); }),
        EaseExponentialOut::create(MoveTo::create(1.0f, Vec2(across + 128, visible.height / 2))),
        DelayTime::create(1.0f), CallFunc::create([this] { CallFomEffict(nullptr, 1); }),
        Spawn::create(EaseBackInOut::create(MoveTo::create(0.8f, Vec2(3 * visible.width, visible.height / 2))),
                      FadeOut::create(0.7f), nullptr),
        RemoveSelf::create(), nullptr));

    // The skill's name runs on the battle clock too, so it shows before the cut-in goes at every speed.
    ProgressTimer* name = ProgressTimer::create(ScreenArt::frame(formatted("fight_grjn_%d.png", id)));
    name->setType(ProgressTimer::Type::BAR);
    name->setMidpoint(Vec2(0.5f, 1));
    name->setBarChangeRate(Vec2(0, 1));
    name->setPercentage(0);
    // The name is a child of the black layer, which stands at visibleOrigin; subtracting that puts
    // it at origin + (528, 568) on the screen.
    name->setPosition(origin - visibleOrigin + Vec2(528, 568));
    battleArt::onBattleClock(name);
    black->addChild(name, 100);
    name->runAction(Sequence::create(DelayTime::create(1.6f), CallFunc::create([this] { CallFomEffict(nullptr, 6); }),
                                     ProgressTo::create(0.1f, 100), DelayTime::create(1.5f), FadeOut::create(0.2f),
                                     RemoveSelf::create(), nullptr));
}

// Plays a monster's strike. The normal and the critical form differ in damage, trail, effect and
// sounds but share one course, without the cut-in that companions have.
void attackLayer::MonsterAnimation(monsterCard* card, bool crit) {
    if (battleOver)
        return;
    teammatesCard* target = nullptr;
    // Picks the companion with the most hit points. The comparison is strict, so on a tie the one
    // earlier in the list is struck.
    for (teammatesCard* candidate : teammateCards)
        if (!target || candidate->getteammatesHp() > target->getteammatesHp())
            target = candidate;
    if (!target) {
        // With no card to strike, the end check runs at once, because no hit will follow to
        // trigger it.
        checkEnd(0);
        return;
    }
    int damage = damageOf(card->getMonsterAttack(), target->getteammatesDefense(), crit, drawNumber);
    // A fallen card leaves the list but stays on the field, which holds it, until its hit has landed.
    if (target->getteammatesHp() <= damage)
        dropTeammate(target);

    battleArt::onBattleClock(card);
    card->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(0, -30)), MoveBy::create(0.2f, Vec2(0, 30)), nullptr));

    const Vec2 from = card->getPosition();
    const Vec2 to = target->getPosition();
    int flyId = crit ? card->getcritFlyAni() : card->getnormalFlyAni();
    int flySound = crit ? card->getcritFlymusic() : card->getnormalFlymusic();
    int skill = crit ? card->getcritAttackAni() : card->getnormalAttackAni();
    int hitSound = crit ? card->getcritAttackmusic() : card->getnoramlAttackMusic();

    Sprite* flyer = ScreenArt::file("blank.png");
    flyer->setPosition(from);
    battleArt::onBattleClock(flyer);
    addChild(flyer, 9);
    // The flight and the effect below start together: the trail arrives at 0.3 s, the moment the
    // effect has finished fading in at 0.2 + 0.1 s.
    flyer->runAction(Sequence::create(
        CallFunc::create([this, flySound] { CallFomEffict(nullptr, flySound); }),
        CallFunc::create([this, flyer, flyId] { CallFomFly(flyer, flyId); }),
        Spawn::create(MoveTo::create(0.3f, to), RotateBy::create(0.3f, monsterFlyerTurn(from, to)), nullptr),
        RemoveSelf::create(), nullptr));

    Animation* animation = m_gameManager->getGameMovie()->getMovieWithId(skill);
    addSkillSheet(skill);
    Sprite* effect = ScreenArt::frame(formatted("skill_%d_%d.png", skill, 1));
    effect->setScale(2.0f);
    effect->setOpacity(0);
    effect->setPosition(to);
    battleArt::onBattleClock(effect);
    addChild(effect, 8);
    effect->runAction(battleArt::steps({DelayTime::create(0.2f),
                                        CallFunc::create([this, hitSound] { CallFomEffict(nullptr, hitSound); }),
                                        FadeIn::create(0.1f), Animate::create(animation), RemoveSelf::create()}));

    // The hit lands after 0.45 s of real time whatever the speed.
    target->runAction(Sequence::create(DelayTime::create(0.45f),
                                       CallFunc::create([this, target, damage] { CallFom(target, damage); }), nullptr));
}

void attackLayer::CallFomEffict(Node*, int sound) { m_gameManager->getGameAudio()->playEffect(sound); }

void attackLayer::CallFomFly(Node* node, int flyId) {
    Node* trail = battleArt::particle(formatted("particle/pfly_%d.plist", flyId));
    if (!trail || !node)
        return;
    // Placed at the middle of the node and behind it, the trail moves and turns with the flyer and
    // is removed along with it.
    trail->setPosition(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    battleArt::onBattleClock(trail);
    node->addChild(trail, -1);
}

// The landing of a companion's single strike, normal or critical. Two chains run side by side: the
// effect, whose end calls CallFop and passes the turn, and a shorter wait that takes off the hit
// points.
void attackLayer::CallForMonseter(monsterCard* card, int skillId, Vec2 target, int damage, int sound) {
    if (battleOver)
        return;
    // Undoes the 40-point lunge that playerAttack made.
    if (currentAttacker)
        currentAttacker->runAction(MoveBy::create(0.2f, Vec2(0, -40)));
    RefPtr<monsterCard> struck(card);
    battleArt::onBattleClock(card);

    Animation* animation = m_gameManager->getGameMovie()->getMovieWithId(skillId);
    addSkillSheet(skillId);
    const size_t frames = animation->getFrames().size();
    Sprite* effect = ScreenArt::frame(formatted("skill_%d_%d.png", skillId, 1));
    effect->setOpacity(0);
    effect->setScale(3.0f);
    effect->setPosition(target);
    battleArt::onBattleClock(effect);
    addChild(effect, 8);
    effect->runAction(battleArt::steps(
        {DelayTime::create(0.2f), FadeIn::create(0.1f),
         CallFunc::create([this, sound] { CallFomEffict(nullptr, sound); }), Animate::create(animation),
         CallFunc::create([this, struck, damage] { CallFop(struck.get(), damage); }), RemoveSelf::create()}));

    // The hit lands while the animation still plays: whole seconds of it, 0.8 s each, and 0.3 s more.
    int wholeSeconds = static_cast<int>(static_cast<double>(frames) * 0.1);
    // 25 frames count as 2 whole seconds and give 2 * 0.8 + 0.3 = 1.9 s; fewer than 10 frames
    // count as 0 and give 0.3 s.
    float wait = static_cast<float>(wholeSeconds * 0.8 + 0.3);
    later(wait, [this, struck, damage] { CallForMonsetrUnderAttack(struck.get(), damage); });
}

void attackLayer::CallForMonsetrUnderAttack(monsterCard* card, int damage) {
    // A card that has already left the field takes no more hits.
    if (card && card->getParent())
        card->underAttackRH(damage);
}

// Ends a companion's turn: either the battle is over, or the monsters answer 0.2 s later. Neither
// argument is used, which is why playAnimation may pass null.
void attackLayer::CallFop(Node*, int) {
    if (battleOver || checkEnd(1.2f))
        return;
    later(0.2f, [this] { monsterAttack(); });
}

// Ends a monster's turn. The hit points go down before the end check, so the last blow is seen
// before the settlement opens; otherwise the next companion acts after 1.2 s.
void attackLayer::CallFom(teammatesCard* card, int damage) {
    if (battleOver)
        return;
    card->underAttackRH(damage);
    if (checkEnd(1.2f))
        return;
    later(1.2f, [this] { playerAttack(); });
}

// Judges by the slots, not by the cards on the screen. Since slots are emptied when a blow is
// reckoned, this can be true while the fallen card is still standing.
bool attackLayer::isOneSideDown() const {
    bool companionsDown = true;
    for (const Value& id : lineup)
        if (id.asInt() != 0)
            companionsDown = false;
    bool monstersDown = true;
    for (int i = 0; i < monsterSlotCount; ++i)
        if (monsterIdInSlot(i) != 0)
            monstersDown = false;
    return companionsDown || monstersDown;
}

// Tells a caller whether to stop handing on the turn. The first call that finds a side down sets
// battleOver and queues the settlement; later calls just return true, so it is queued once.
bool attackLayer::checkEnd(float delay) {
    if (battleOver)
        return true;
    if (!isOneSideDown())
        return false;
    battleOver = true;
    // A delay of 1.2 opens the settlement after 1.5 s, leaving the last hit time to play.
    later(delay + 0.3f, [this] { calSettleInfo(); });
    return true;
}

// Counts the slots that were filled at the start and those emptied since. Starting with 11, 12, 0,
// 14 and ending with 11, 0, 0, 14 gives three who took part and one who fell, so 2 stars. Slot
// order must stay the same in both lists.
void attackLayer::calSettleInfo() {
    int tookPart = 0;
    int fell = 0;
    for (size_t i = 0; i < startingLineup.size(); ++i) {
        int started = startingLineup[i].asInt();
        int now = lineup[i].asInt();
        log(">>>>>>%d>>>>>%d", started, now);
        if (started != 0) {
            ++tookPart;
            if (now == 0)
                ++fell;
        }
    }
    int stars = starsFor(tookPart, fell);
    log("starNum = %d", stars);
    addSettlement(stars);
}

void attackLayer::addSettlement(int stars) {
    // The tag marks a settlement already on the layer, so the rewards are not paid a second time.
    if (getChildByTag(settlementTag))
        return;
    SettleMentLayer* settlement = SettleMentLayer::createSettleMentLayer(WorldID, sectionId, stageID, stars);
    QORU_FAIL_IF_VOID(!settlement, "attackLayer: the settlement could not be made");
    addChild(settlement, settlementZ, settlementTag);
}

// ---- combined skills

ValueVector attackLayer::checkFitSkill(int attackerId) {
    std::vector<std::string> ready;
    bool attackerReady = false;
    for (teammatesCard* card : teammateCards) {
        if (card->getteammatesBean() >= 3) {
            ready.push_back(std::to_string(card->getteammatesId()));
            if (card->getteammatesId() == attackerId)
                attackerReady = true;
        }
    }
    if (!attackerReady)
        return ValueVector{Value(0)};

    const std::string attacker = std::to_string(attackerId);
    std::vector<const ValueMap*> candidates;
    for (const Value& entry : m_gameManager->fitSkillVec) {
        if (entry.getType() != Value::Type::MAP)
            continue;
        const Value& members = valueAt(entry.asValueMap(), "fitID");
        if (members.getType() != Value::Type::VECTOR)
            continue;
        bool hasAttacker = false;
        bool allReady = true;
        for (const Value& member : members.asValueVector()) {
            hasAttacker = hasAttacker || member.asString() == attacker;
            allReady = allReady && VeyClass::contains(ready, member.asString());
        }
        if (hasAttacker && allReady)
            candidates.push_back(&entry.asValueMap());
    }
    // Must stay ahead of the draw below, which takes a remainder by the number of candidates.
    if (candidates.empty())
        return ValueVector{Value(0)};

    const ValueMap& chosen = *candidates[static_cast<size_t>(drawNumber()) % candidates.size()];
    const ValueVector& members = valueAt(chosen, "fitID").asValueVector();
    for (teammatesCard* card : teammateCards)
        if (VeyClass::containsValueVector(members, Value(card->getteammatesId())))
            card->addBean(-3);
    return ValueVector{Value(valueAt(chosen, "animation").asInt()), Value(chosen)};
}

// Shows the combined skill and then hits the whole monster side through CallFomA. There is no
// critical draw; the strength is five times the attack of the companion whose turn it is, whoever
// else joins in.
void attackLayer::playFitSkill(teammatesCard* card, int animation, ValueVector members, int nameCount) {
    if (battleOver)
        return;
    const int damage = realToInt(card->getteammatesAttack() * 5.0);
    currentAttacker = card;
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 visibleOrigin = Director::getInstance()->getVisibleOrigin();
    const Vec2 origin = VeyClass::shared()->getOriginPoint();

    LayerColor* black = LayerColor::create(Color4B(0, 0, 0, 0));
    black->setPosition(visibleOrigin);
    battleArt::onBattleClock(black);
    addChild(black, 10);
    black->runAction(Sequence::create(FadeTo::create(0.2f, 255), DelayTime::create(4.0f), FadeOut::create(0.2f),
                                      RemoveSelf::create(), nullptr));

    LayerColor* white = LayerColor::create(Color4B(255, 255, 255, 0));
    white->setPosition(visibleOrigin);
    battleArt::onBattleClock(white);
    addChild(white, 20);
    // The white is full from 4.3 to 4.5 s and hides the black layer's end at 4.4 s. CallFomA
    // follows at 4.8 s, when the white has faded.
    white->runAction(Sequence::create(
        DelayTime::create(4.0f), FadeIn::create(0.3f), DelayTime::create(0.2f), FadeOut::create(0.3f),
        CallFunc::create([this, damage, animation] { CallFomA(damage, animation); }), RemoveSelf::create(), nullptr));

    for (size_t k = 0; k < members.size(); ++k) {
        // Members stand one below another, at y = 766, 590, 414 and so on, and slide in from the
        // left and the right by turns. They are back off the screen at 4.3 s, when the white is
        // full.
        const float y = 766.0f - 176.0f * static_cast<float>(k);
        const Vec2 start = origin + Vec2(k % 2 == 0 ? -1280.0f : 1280.0f, y);
        Sprite* member = ScreenArt::file(formatted("attack/fight_heti_%d.png", members[k].asInt()));
        member->setPosition(start);
        battleArt::onBattleClock(member);
        addChild(member, 11);
        member->runAction(
            Sequence::create(DelayTime::create(0.2f), CallFunc::create([this] { CallFomEffict(nullptr, 14); }),
                             EaseExponentialOut::create(MoveTo::create(0.3f, origin + Vec2(320, y))),
                             DelayTime::create(3.5f), CallFunc::create([this] { CallFomEffict(nullptr, 2); }),
                             MoveTo::create(0.3f, start), RemoveSelf::create(), nullptr));
    }

    ProgressTimer* bar = ProgressTimer::create(ScreenArt::file("attack/fight_heti_bg.png"));
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0.5f, 1));
    bar->setBarChangeRate(Vec2(0, 1));
    bar->setPercentage(0);
    bar->setPosition(visibleOrigin + Vec2(visible.width / 2, visible.height / 2));
    battleArt::onBattleClock(bar);
    addChild(bar, 100);
    // The bar stays longer for a longer name: with 4 glyphs it is open at 0.9 s, holds for 2.0 s
    // and is gone at 3.1 s. The glyphs are its children and go with it.
    bar->runAction(Sequence::create(DelayTime::create(0.7f), ProgressTo::create(0.2f, 100),
                                    DelayTime::create(static_cast<float>(nameCount) * 0.5f), FadeOut::create(0.2f),
                                    RemoveSelf::create(), nullptr));
    for (int k = 0; k < nameCount; ++k) {
        Sprite* glyph = ScreenArt::frame(formatted("fight_htjn_%d_%d.png", animation, k + 1));
        glyph->setPosition(Vec2(bar->getContentSize().width / 2, 942));
        glyph->setScale(5.0f);
        glyph->setOpacity(0);
        battleArt::onBattleClock(glyph);
        bar->addChild(glyph, k);
        const float fk = static_cast<float>(k);
        // Glyphs start 0.3 s apart, and the later delay takes the same 0.3 * k off again, so they
        // fade together. With 4 glyphs, the first starts at 1.2 s and the last at 2.1 s, and each
        // begins to fade at 2.8 s.
        glyph->runAction(Sequence::create(DelayTime::create(1.2f + 0.3f * fk),
                                          CallFunc::create([this] { CallFomEffict(nullptr, 3); }),
                                          Spawn::create(MoveTo::create(0.2f, Vec2(200, 942 - 120 * fk)),
                                                        ScaleTo::create(0.2f, 1.0f), FadeIn::create(0.2f), nullptr),
                                          DelayTime::create((0.3f * static_cast<float>(nameCount) + 0.2f) - 0.3f * fk),
                                          FadeOut::create(0.2f), nullptr));
    }
}

// The landing of a combined skill on each monster still in the list. Falls are settled at once,
// the hits show after 1.8 s, and the turn passes after 2.4 s.
void attackLayer::CallFomA(int damage, int animation) {
    if (battleOver)
        return;
    if (currentAttacker)
        currentAttacker->runAction(MoveBy::create(0.2f, Vec2(0, -40)));

    std::vector<monsterCard*> struck;
    // The list is rebuilt from the swapped copy, because removing cards from it while walking it
    // would upset the loop.
    struck.swap(monsterCards);
    for (monsterCard* card : struck) {
        // Strength 500 against defence 80 deals 420. A monster falls when its hit points are no
        // more than that, the same rule as for a single strike.
        int dealt = realToInt(std::fabs(static_cast<double>(damage) - card->getMonsterDefense()));
        if (card->getMonsterHp() <= dealt) {
            clearMonsterSlot(card);
        } else {
            // A survivor gets a new reference for its new place in the list, and the release at
            // the end of the loop gives up the old one. A fallen card gets none and is left to the
            // field, which holds it until its hit lands.
            card->retain();
            monsterCards.push_back(card);
        }
        battleArt::onBattleClock(card);
        card->runAction(Sequence::create(DelayTime::create(1.8f),
                                         CallFunc::create([this, card, dealt] { CallFomM(card, dealt); }), nullptr));
        card->release();
    }

    Animation* movie = m_gameManager->getGameMovie()->getMovieWithId(animation);
    addSkillSheet(animation);
    const Size visible = Director::getInstance()->getVisibleSize();
    Sprite* effect = ScreenArt::frame(formatted("skill_%d_%d.png", animation, 1));
    effect->setScale(2.0f);
    effect->setOpacity(0);
    effect->setPosition(Director::getInstance()->getVisibleOrigin() + Vec2(visible.width / 2, visible.height * 0.6f));
    battleArt::onBattleClock(effect);
    addChild(effect, 8);
    effect->runAction(battleArt::steps(
        {DelayTime::create(0.2f), FadeIn::create(0.1f), Animate::create(movie), RemoveSelf::create()}));

    // 2.4 s is more than the 1.8 s the hits wait, so they land before the monsters answer or the
    // settlement opens.
    if (checkEnd(2.4f))
        return;
    later(2.4f, [this] { monsterAttack(); });
}

void attackLayer::CallFomM(monsterCard* card, int damage) { card->underAttackRH(damage); }

// ---- the buttons

void attackLayer::onSpeed(Ref*) {
    Scheduler* clock = m_gameManager->getBattleScheduler();
    const int speed = static_cast<int>(std::lround(clock->getTimeScale()));
    if (speedSteps == 1) {
        m_gameManager->addALertWithStr(this, "获得一个结局后解锁");
        return;
    }
    int next = 1;
    if (speedSteps == 2)
        next = speed != 2 ? 2 : 1;
    else
        next = speed == 3 ? 1 : (speed == 2 ? 3 : 2);
    // This sets the scale of the shared battle clock, so whatever runs on it changes pace at once,
    // and the next battle starts at the same speed.
    clock->setTimeScale(static_cast<float>(next));
    speedItem->setNormalImage(ScreenArt::frame(formatted("img_x%d.png", next)));
}

// Ends the battle as a 3-star win for one diamond, provided the section's record already shows 3
// stars. Every refusal comes before the first change, so a refused skip leaves the battle running
// and the diamonds as they were.
void attackLayer::onSkip(Ref*) {
    // A battle already decided, though its last blow may still be landing, costs nothing and keeps its
    // own stars.
    if (battleOver || decided)
        return;
    // The map is kept in a local because record refers into it.
    const ValueMap worldMap = m_player->getBigWorldMap(WorldID);
    const Value& record = valueAt(worldMap, std::to_string(sectionId));
    int stars = record.getType() == Value::Type::MAP ? valueAt(record.asValueMap(), "star").asInt() : 0;
    if (stars != 3) {
        m_gameManager->addALertWithStr(this, "关卡通关且达到三星后开启");
        return;
    }
    if (m_player->forever.diamond.asInt() < 1) {
        m_gameManager->addNoItemTipsLayer(this, 1);
        return;
    }
    // Set before anything else, since callbacks off the battle clock, such as the end of a lunge,
    // still fire and must find the battle over.
    battleOver = true;
    // Each node on the battle clock is paused by itself; the clock goes on for the next battle.
    m_gameManager->getBattleActionManager()->pauseAllRunningActions();
    m_player->forever.diamond = Value(m_player->forever.diamond.asInt() - 1);
    addSettlement(3);
    // Saved once the settlement has paid, so the diamond and the rewards it bought reach the file together.
    m_player->saveProfile();
}
