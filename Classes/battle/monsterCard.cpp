/*
 * Builds a monster's card from its table row and applies hits to it. init copies the scaled stats,
 * loads the portrait and hangs the bar above it, so a card returned by create is ready to fight.
 * underAttackRH then changes the hit points at once and lets the animations catch up, which means
 * the caller learns of a fall before the card has left the field.
 */
#include "battle/monsterCard.h"

#include "battle/BattleArt.h"
#include "battle/teammatesCard.h"
#include "core/GameManager.h"
#include "platform/base/Format.h"
#include "platform/base/Log.h"
#include "platform/engine/ActionEase.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/ProgressTo.h"
#include "ui/ScreenArt.h"

using namespace qoru;

monsterCard* monsterCard::create(int id) {
    auto* card = new monsterCard();
    if (card->init(id)) {
        card->autorelease();
        return card;
    }
    // autorelease is reached only on success, so a failed card still belongs to this function and
    // is deleted directly.
    delete card;
    return nullptr;
}

bool monsterCard::init(int id) {
    if (!Sprite::init())
        return false;
    // A row that is not a map stops the set-up here, before the card has taken stats or children.
    const Value& row = valueAt(m_gameManager->monsterMap, std::to_string(id));
    QORU_FAIL_IF(row.getType() != Value::Type::MAP, false, "monsterCard: monster %d is not in the monster table", id);
    const ValueMap& entry = row.asValueMap();
    MonsterId = id;
    MonsterName = valueAt(entry, "name").asString();
    MonsterHp = MonsterMaxHp = 2 * valueAt(entry, "hp").asInt();
    // The product is formed in double and then narrowed: an attack of 50 in the row becomes 80.
    MonsterAttack = static_cast<float>(valueAt(entry, "attack").asDouble() * 1.6);
    MonsterDefense = 2 * valueAt(entry, "defense").asFloat();
    normalAttackAni = valueAt(entry, "normalAttackAni").asInt();
    critAttackAni = valueAt(entry, "critAttackAni").asInt();
    normalFlyAni = valueAt(entry, "normalFlyAni").asInt();
    critFlyAni = valueAt(entry, "critFlyAni").asInt();
    MonsterCrit = static_cast<float>(valueAt(entry, "crit").asInt());
    normalAttackMusic = valueAt(entry, "normalAttackmusic").asInt();
    critAttackmusic = valueAt(entry, "critAttackmusic").asInt();
    normalFlymusic = valueAt(entry, "normalFlymusic").asInt();
    critFlymusic = valueAt(entry, "critFlymusic").asInt();

    const std::string file = formatted("portrait/monster_%d.png", id);
    // A missing portrait leaves the card without a picture; the battle goes on.
    initWithFile(file);
    // Read after the portrait is loaded, as that sets the size: a picture of 200 by 300 puts the
    // bar at (100, 320).
    const Size size = getContentSize();

    Sprite* background = ScreenArt::file("WhackAMole/treat_s_bg.png");
    background->setAnchorPoint(Vec2(0.5f, 0.5f));
    background->setPosition(Vec2(size.width / 2, size.height + 20));
    addChild(background, 3);
    hpBar = battleArt::bar("WhackAMole/treat_s_3.png");
    hpBar->setPosition(Vec2(size.width / 2, size.height + 20));
    hpBar->setPercentage(100);
    addChild(hpBar, 100);
    return true;
}

bool monsterCard::underAttackRH(int damage) {
    battleArt::onBattleClock(this);
    // Both the skew and the hop return to their start over 0.4 s, so repeated hits do not shift
    // the card.
    runAction(Spawn::create(
        EaseBackInOut::create(Sequence::create(SkewBy::create(0.2f, -3, 0), SkewBy::create(0.2f, 3, 0), nullptr)),
        Sequence::create(MoveBy::create(0.2f, Vec2(0, 40)), MoveBy::create(0.2f, Vec2(0, -40)), nullptr), nullptr));

    // The value may go negative: 20 hit points and a hit of 50 leave -30.
    MonsterHp -= damage;
    float percent = teammatesCard::barPercent(MonsterHp, MonsterMaxHp);
    battleArt::onBattleClock(hpBar);
    // From 80 percent up, the bar keeps the fill it already has.
    if (percent < 80)
        hpBar->setSprite(ScreenArt::file(teammatesCard::fillFor(percent)));

    const Size size = getContentSize();
    battleArt::showDamage(this, damage, Vec2(size.width * 0.6f, size.height * 0.8f), Vec2(0, 0.5f), 0);

    // Hit points are whole numbers, so a monster left with 1 survives and one left with 0 falls.
    if (MonsterHp >= 1) {
        hpBar->runAction(ProgressTo::create(0.3f, percent));
        return false;
    }
    // Drains to a fixed 0 rather than to percent, and the card is removed only after that. The
    // true below is returned immediately, while the card is still on the field.
    hpBar->runAction(Sequence::create(ProgressTo::create(0.3f, 0), CallFunc::create([this] {
                                          // Held until the call ends, as the bar running this goes with the card.
                                          RefGuard<monsterCard> self(this);
                                          removeFromParentAndCleanup(true);
                                      }),
                                      nullptr));
    return true;
}
