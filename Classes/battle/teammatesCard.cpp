/*
 * Builds one companion's card and plays what happens to it in battle. The init method fills the
 * stats, either with fixed guide values or from the player's record, then adds the portrait, bar
 * and beans as child nodes. Beans are found again by tag, while the portrait, bar and flash are
 * kept as pointers. A hit goes through underAttackRH, which starts the flash, lowers the points,
 * updates the record and animates the bar; when the points run out, showFallenLook follows once
 * the bar is empty.
 */
#include "battle/teammatesCard.h"

#include "battle/BattleArt.h"
#include "core/GameManager.h"
#include "core/Player.h"
#include "core/VeyClass.h"
#include "platform/base/Format.h"
#include "platform/engine/ActionInstant.h"
#include "platform/engine/ActionInterval.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/ProgressTimer.h"
#include "platform/engine/ProgressTo.h"
#include "platform/engine/SpriteFrameCache.h"
#include "ui/ScreenArt.h"

using namespace qoru;

namespace {

// Shared by the bar and its background, so that the two stay on top of each other.
constexpr float barY = 56;

} // namespace

teammatesCard* teammatesCard::create(int id) {
    auto* card = new teammatesCard();
    if (card->init(id)) {
        card->autorelease();
        return card;
    }
    delete card;
    return nullptr;
}

teammatesCard::~teammatesCard() = default;

// Multiplies in float, so a large hp cannot overflow an int: 45 of 60 gives 75. Only the lower end
// is limited; hp above maxHp gives more than 100.
float teammatesCard::barPercent(int hp, int maxHp) {
    if (maxHp <= 0)
        return 0;
    float percent = static_cast<float>(hp) * 100.0f / static_cast<float>(maxHp);
    return percent > 0 ? percent : 0;
}

// Both limits are strict: exactly 50 gives the middle picture and exactly 80 the high one.
std::string teammatesCard::fillFor(float percent) {
    if (percent < 50)
        return "WhackAMole/treat_s_1.png";
    if (percent < 80)
        return "WhackAMole/treat_s_2.png";
    return "WhackAMole/treat_s_3.png";
}

// Exactly 79 still goes through fillFor and gets the middle picture. Later hits choose with
// fillFor alone, so a bar that starts high at 79.5 turns to the middle picture at its first hit of
// 1 or more.
std::string teammatesCard::startFillFor(float percent) {
    // The first fill draws its line at 79 per cent, so that 79.5 already shows the high picture.
    return percent > 79 ? fillFor(100) : fillFor(percent);
}

bool teammatesCard::init(int id) {
    if (!Sprite::init())
        return false;
    // With 1 of 1 points the guide's card starts with a full bar and falls at the first hit of 1
    // or more. Attack, defense, crit and the animation and music numbers keep their zero initial
    // values.
    if (m_gameManager->getisGuide()) {
        teammatesId = 4;
        teammatesName = "南宫夜";
        teammatesHp = 1;
        teammatesMaxHp = 1;
        teammatesBean = maxBeans;
    } else {
        ValueMap fields = m_player->getteammateWithId(std::to_string(id));
        teammatesId = id;
        teammatesName = valueAt(fields, "name").asString();
        teammatesHp = valueAt(fields, "hp").asInt();
        teammatesMaxHp = valueAt(fields, "maxHp").asInt();
        teammatesAttack = valueAt(fields, "attack").asFloat();
        teammatesDefense = valueAt(fields, "defense").asFloat();
        teammatessLevel = valueAt(fields, "level").asInt();
        normalAttackAni = valueAt(fields, "normalAttackAni").asInt();
        critAttackAni = valueAt(fields, "critAttackAni").asInt();
        normalFlyAni = valueAt(fields, "normalFly").asInt();
        critFlyAni = valueAt(fields, "critFly").asInt();
        teammatesCrit = valueAt(fields, "crit").asInt();
        normalAttackMusic = valueAt(fields, "normalAttackmusic").asInt();
        critAttackmusic = valueAt(fields, "critAttackmusic").asInt();
        normalFlymusic = valueAt(fields, "normalFlymusic").asInt();
        critFlymusic = valueAt(fields, "critFlymusic").asInt();
        teammatesBean = 1;
    }
    // A missing frame leaves the card without its picture; the battle goes on.
    if (SpriteFrame* cardFrame = SpriteFrameCache::getInstance()->getSpriteFrameByName("fight_kuang_2.png"))
        setSpriteFrame(cardFrame);
    // Has to follow setSpriteFrame, because a sprite takes its content size from its frame; the
    // children below are centred with it.
    const Size size = getContentSize();

    portrait = ScreenArt::file(formatted("portrait/fightportrait_%d_1.png", id));
    portrait->setPosition(Vec2(size.width / 2, size.height / 2));
    addChild(portrait, 1);

    hpBarBg = ScreenArt::file("WhackAMole/treat_s_bg.png");
    hpBarBg->setAnchorPoint(Vec2(0.5f, 0.5f));
    hpBarBg->setPosition(Vec2(size.width / 2, barY));
    addChild(hpBarBg, 3);

    float percent = barPercent(teammatesHp, teammatesMaxHp);
    hpBar = battleArt::bar(startFillFor(percent));
    hpBar->setPosition(Vec2(size.width / 2, barY));
    hpBar->setPercentage(percent);
    addChild(hpBar, 100);

    // Every place gets an empty bean, and a filled one is laid over it (z 3 above 2) for each bean
    // owned. The x positions are 24, 56, 88 and 120; addBean repeats the same formula, so change
    // both together.
    for (int k = 0; k < maxBeans; ++k) {
        Vec2 at(24.0f + 32.0f * static_cast<float>(k), 30);
        Sprite* empty = ScreenArt::frame("fight_dou_2.png");
        empty->setPosition(at);
        addChild(empty, 2, emptyBeanTag + k);
        if (k < teammatesBean) {
            Sprite* filled = ScreenArt::frame("fight_dou_1.png");
            filled->setPosition(at);
            addChild(filled, 3, filledBeanTag + k);
        }
    }
    return true;
}

void teammatesCard::addBean(int n) {
    if (n > 0 && teammatesBean > maxBeans - 1)
        return;
    int count = teammatesBean + n;
    // A loss clears the filled icons first and lets the loop below build the remaining ones anew.
    // With 3 beans and n = -1, tags 100 to 104 are cleared, then 100 and 101 pop in again.
    if (n < 0)
        for (int tag = filledBeanTag; tag <= filledBeanTag + maxBeans; ++tag)
            if (getChildByTag(tag))
                removeChildByTag(tag);
    for (int tag = filledBeanTag; tag < filledBeanTag + count; ++tag) {
        // On a gain the icons already shown stay as they are, and only the added ones play the
        // pop-in.
        if (getChildByTag(tag))
            continue;
        Vec2 at(24.0f + 32.0f * static_cast<float>(tag - filledBeanTag), 30);
        Sprite* icon = ScreenArt::frame("fight_dou_1.png");
        icon->setPosition(at);
        icon->setScale(0);
        battleArt::onBattleClock(icon);
        addChild(icon, 3, tag);
        icon->runAction(Sequence::create(ScaleTo::create(0.2f, 1.3f), ScaleTo::create(0.1f, 1.0f), nullptr));
        if (Node* sparkle = battleArt::particle("particle/pBean.plist")) {
            static_cast<ParticleSystem*>(sparkle)->setDuration(0.4f);
            sparkle->setScale(2.0f);
            sparkle->setPosition(at);
            battleArt::onBattleClock(sparkle);
            addChild(sparkle, 4);
        }
    }
    teammatesBean = count;
}

void teammatesCard::starAttack() { addBean(1); }

void teammatesCard::underAttack() {
    // One flash at a time: a second hit within the 0.4 seconds replaces the running flash.
    if (redFlash)
        redFlash->removeFromParent();
    redFlash = ScreenArt::file("portrait/fightportrait_red.png");
    const Size size = getContentSize();
    redFlash->setPosition(Vec2(size.width / 2, size.height / 2));
    redFlash->setOpacity(0);
    addChild(redFlash, 10);
    // The callback compares with this copy, so that it clears the member only while that still
    // points to its own sprite.
    Sprite* flash = redFlash;
    // The pointer is cleared before RemoveSelf drops the sprite; otherwise the next hit would call
    // removeFromParent on a sprite that is gone.
    redFlash->runAction(Sequence::create(FadeIn::create(0.1f), DelayTime::create(0.2f), FadeOut::create(0.1f),
                                         CallFunc::create([this, flash] {
                                             if (redFlash == flash)
                                                 redFlash = nullptr;
                                         }),
                                         RemoveSelf::create(), nullptr));
}

bool teammatesCard::underAttackRH(int damage) {
    underAttack();
    // Widened to 64 bits before the sign changes, since negating the smallest int would overflow.
    // With 30 of 100 points and 45 damage the sum is -15, which barPercent turns into 0 and the
    // next check into 0 points.
    int hp = addSaturated(teammatesHp, -static_cast<int64_t>(damage));
    float percent = barPercent(hp, teammatesMaxHp);
    if (hp < 0)
        hp = 0;
    teammatesHp = hp;
    // The record is given the whole damage, -45 in that example, and not just the 30 points that
    // were left.
    if (!m_gameManager->getisGuide())
        m_player->teammateAttributeWithId(std::to_string(teammatesId), "hp", -damage);

    battleArt::onBattleClock(hpBar);
    // At 80 or more the bar keeps the picture it already has.
    if (percent < 80)
        hpBar->setSprite(ScreenArt::file(fillFor(percent)));

    const Size size = getContentSize();
    battleArt::showDamage(this, damage, Vec2(size.width / 2, size.height / 2), Vec2(0.5f, 0.5f), 10);

    // The points are final at this moment; only the bar needs another half second to catch up.
    if (hp > 0) {
        hpBar->runAction(ProgressTo::create(0.5f, percent));
        return false;
    }
    // The hurt portrait appears at once, but the fallen look waits until the bar has run empty,
    // half a second after true is returned. The isdeath field is not set here.
    VeyClass::setDisplayFrame(portrait, formatted("portrait/fightportrait_%d_2.png", teammatesId));
    hpBar->runAction(
        Sequence::create(ProgressTo::create(0.5f, 0), CallFunc::create([this] { showFallenLook(); }), nullptr));
    return true;
}

void teammatesCard::showFallenLook() {
    for (int k = 0; k <= maxBeans; ++k)
        for (int tag : {filledBeanTag + k, emptyBeanTag + k})
            if (getChildByTag(tag))
                removeChildByTag(tag);
    // Hidden and not removed, so the pointers, including the one from getHpBar, still lead to live
    // nodes.
    hpBarBg->setVisible(false);
    hpBar->setVisible(false);
    Sprite* mark = ScreenArt::file(VeyClass::LocalLanguages("companion/mark_hurt.png"));
    mark->setPosition(Vec2(72, 48));
    mark->setScale(0.75f);
    addChild(mark, 10);
    // In the guide the whole card disappears, along with the mark just added.
    if (m_gameManager->getisGuide())
        setVisible(false);
}
